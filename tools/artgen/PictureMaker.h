#pragma once

#include "tools/artgen/Image.h"
#include "tools/artgen/PictureManifest.h"

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace Quillmoor::ArtGen {

// Makes one picture of the manifest: an emoji glyph of Noto Color Emoji or an SVG drawing
// rasterised by rsvg-convert, then fitted, shadowed and written as PNG.
class PictureMaker {
public:
    PictureMaker(std::string artDir, std::string outDir, std::string workDir);
    ~PictureMaker();
    PictureMaker(const PictureMaker&) = delete;
    PictureMaker& operator=(const PictureMaker&) = delete;

    void Make(const PictureEntry& entry);
    Image Render(const PictureEntry& entry);

    // Fills the {{key}} and {{key:default}} placeholders of an SVG text.
    static std::string FillPlaceholders(const std::string& svg, const PictureEntry& entry);

private:
    Image RenderEmoji(const PictureEntry& entry);
    Image RenderSvg(const PictureEntry& entry, int width, int height);
    static Image FitInto(const Image& source, int width, int height, int box);

    std::string artDir;
    std::string outDir;
    std::string workDir;
    TTF_Font* emojiFont = nullptr;
};

}
