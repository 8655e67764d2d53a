#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextLayout.h"

namespace Velm {

class Renderer;
class Texture;

// A laid-out text with one cached picture per line. Set() rebuilds the layout only when the text,
// the settings or the rectangle changed, and rasterises only the lines whose content or style
// changed; setting a text to its own value costs a string comparison. Lines are rasterised in
// white and tinted when drawn, so a colour change costs nothing either, except with an outline,
// where fill and outline colours are baked in. A line's picture is a canvas drawn again in place
// while the line fits it: a clock that ticks allocates nothing.
class TextRenderer {
public:
    // One line's picture and where it goes, in layout pixels (x right, y down from the top-left
    // of the layout rectangle).
    struct LineImage {
        Texture* texture = nullptr;
        Rect rect;
    };

    void Set(std::string_view text, const TextSettings& settings, float width, float height);
    void SetOutline(int pixels, Color outline, Color fill);
    void SetBold(bool bold);

    const std::string& Text() const { return text_; }
    const TextLayout& Layout() const { return layout_; }
    const std::vector<LineImage>& Images() const { return images_; }
    bool HasOutline() const { return outline_ > 0; }

    // Draws the lines with the layout rectangle's top-left corner at a screen point, scaled by
    // screen pixels per layout pixel.
    void Draw(Renderer& renderer, Vector2 topLeft, float scale, Color tint) const;
    // Draws through a matrix from layout pixels (x right, y down) to screen points.
    void Draw(Renderer& renderer, const Matrix4& layoutToScreen, Color tint) const;

    // Line pictures rasterised by every text renderer since start (tests, benchmarks).
    static std::uint64_t RasterizedLines();

private:
    struct CachedLine {
        std::string text;
        std::shared_ptr<Texture> texture;
        bool current = false;  // drawn for this text in the present style
        bool visible = false;  // it draws something
    };
    void Rasterize();
    // Draws the line's text into its picture; false when it draws nothing.
    bool RasterizeLine(CachedLine& cached);

    std::string text_;
    TextSettings settings_;
    float width_ = -1;
    float height_ = -1;
    bool laidOut_ = false;
    bool styleChanged_ = true;
    int outline_ = 0;
    Color outlineColor_ = Color::Black();
    Color fillColor_ = Color::White();
    bool bold_ = false;
    TextLayout layout_;
    std::vector<CachedLine> cache_;
    std::vector<LineImage> images_;
};

}  // namespace Velm
