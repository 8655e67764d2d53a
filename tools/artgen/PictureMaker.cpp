/*
 * Turns one manifest entry into a PNG of exactly the size the entry asks for. Make calls Render,
 * which draws an emoji glyph or an SVG, fits it into a box if asked, checks the size and lays a
 * shadow under it; Make then saves the result. The SVG path goes through two temporary files in
 * the work folder and the external rsvg-convert tool. The emoji font is opened on first use and
 * kept by the object, so SDL_ttf must be initialised before the first emoji and still be running
 * when the object is destroyed. Problems are thrown as exceptions.
 */
#include "tools/artgen/PictureMaker.h"

#include "tools/artgen/ProcessRunner.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Quillmoor::ArtGen {

namespace {

// The path is tried only when the first emoji is drawn, so a list made up of SVG drawings works
// without this font.
constexpr const char* kEmojiFontPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// Noto Color Emoji is a bitmap font with one strike; SDL2_ttf picks it at this size.
constexpr int kEmojiFontSize = 109;

// The lead byte tells the length and every following byte carries six bits. U+1F34E takes the last
// branch: 0xF0, then 0x80|0x1F, 0x80|0x0D and 0x80|0x0E, giving F0 9F 8D 8E.
std::string EncodeUtf8(std::uint32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The fallback stands in only for a missing key. A key written with an empty value counts as
// present and comes back empty.
std::string Value(const PictureEntry& entry, const std::string& key, const std::string& fallback)
{
    const auto it = entry.values.find(key);
    return it == entry.values.end() ? fallback : it->second;
}

}

PictureMaker::PictureMaker(std::string art, std::string out, std::string work)
    : artDir(std::move(art)), outDir(std::move(out)), workDir(std::move(work))
{
}

PictureMaker::~PictureMaker()
{
    if (emojiFont != nullptr) {
        TTF_CloseFont(emojiFont);
    }
}

// Copies the text between placeholders and puts a value, or else the default, in place of each
// one. With no "fill" value, {{fill:#fff}} becomes #fff. An inserted value is not scanned again,
// so placeholders inside values stay as they are.
std::string PictureMaker::FillPlaceholders(const std::string& svg, const PictureEntry& entry)
{
    std::string out;
    out.reserve(svg.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = svg.find("{{", pos);
        if (open == std::string::npos) {
            out.append(svg, pos, std::string::npos);
            break;
        }
        const std::size_t close = svg.find("}}", open);
        if (close == std::string::npos) {
            throw std::runtime_error(entry.name + ": unclosed placeholder");
        }
        out.append(svg, pos, open - pos);
        const std::string inner = svg.substr(open + 2, close - open - 2);
        // Only the first colon separates key from default, so a default may contain colons itself,
        // and {{key:}} gives an empty default rather than an error.
        const std::size_t colon = inner.find(':');
        const std::string key = inner.substr(0, colon);
        const auto it = entry.values.find(key);
        if (it != entry.values.end()) {
            out += it->second;
        } else if (colon != std::string::npos) {
            out += inner.substr(colon + 1);
        } else {
            throw std::runtime_error(entry.name + ": no value for {{" + key + "}}");
        }
        pos = close + 2;
    }
    return out;
}

// Crops to the visible part, scales it until its longer side equals box, and centres it. A visible
// part of 200x100 with box 96 scales by 0.48 to 96x48 and lands at (16, 40) in a 128x128 picture.
Image PictureMaker::FitInto(const Image& source, int width, int height, int box)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    source.AlphaBounds(0.02f, x0, y0, x1, y1);
    // The bounds are inclusive, hence the + 1 in the crop below. Inverted bounds mean that nothing
    // visible was found, and there would be nothing to scale.
    if (x1 < x0) {
        throw std::runtime_error("picture is empty");
    }
    const Image cropped = source.Cropped(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    const float scale = std::min(static_cast<float>(box) / static_cast<float>(cropped.Width()),
                                 static_cast<float>(box) / static_cast<float>(cropped.Height()));
    // A very thin shape could round to nothing: 400x1 in a box of 96 gives a height of 0.24, which
    // is raised to one pixel.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(cropped.Width()) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(cropped.Height()) * scale)));
    const Image scaled = cropped.Resized(w, h);
    Image result(width, height);
    result.Draw(scaled, (width - w) / 2, (height - h) / 2);
    return result;
}

// The glyph comes back at the font's own size, not the entry's, so an entry normally needs a fit
// value to pass the size check in Render.
Image PictureMaker::RenderEmoji(const PictureEntry& entry)
{
    if (emojiFont == nullptr) {
        emojiFont = TTF_OpenFont(kEmojiFontPath, kEmojiFontSize);
        if (emojiFont == nullptr) {
            throw std::runtime_error(std::string("cannot open the emoji font: ") + TTF_GetError());
        }
    }
    // Skips the "emoji:" prefix, which Render has already checked. Code points joined with '+'
    // form one sequence, so "1F468+200D+1F373" is drawn from a single string; a part that is not
    // hexadecimal makes stoul throw.
    const std::string codes = entry.source.substr(6);
    std::string text;
    std::istringstream parts(codes);
    std::string part;
    while (std::getline(parts, part, '+')) {
        text += EncodeUtf8(static_cast<std::uint32_t>(std::stoul(part, nullptr, 16)));
    }
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* glyph = TTF_RenderUTF8_Blended(emojiFont, text.c_str(), white);
    if (glyph == nullptr) {
        throw std::runtime_error(entry.name + ": cannot render emoji " + codes);
    }
    return Image::FromSurface(glyph);
}

Image PictureMaker::RenderSvg(const PictureEntry& entry, int width, int height)
{
    // rsvg-convert quietly falls back to another font when one is missing; a drawing that
    // needs a font names its file, and a missing one stops the build instead.
    if (const auto font = entry.values.find("font"); font != entry.values.end() && !std::filesystem::exists(font->second)) {
        throw std::runtime_error(entry.name + ": font " + font->second + " is not installed (run scripts/setup.sh)");
    }
    const std::filesystem::path sourcePath = std::filesystem::path(artDir) / entry.source;
    std::ifstream in(sourcePath);
    if (!in) {
        throw std::runtime_error(entry.name + ": cannot read " + sourcePath.string());
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string svg = FillPlaceholders(buffer.str(), entry);

    std::string stem = entry.name;
    // A name such as "food/apple" would point into a subfolder that may not exist, so it becomes
    // "food_apple" directly in the work folder, which has to exist already.
    std::replace(stem.begin(), stem.end(), '/', '_');
    const std::filesystem::path svgPath = std::filesystem::path(workDir) / (stem + ".svg");
    const std::filesystem::path pngPath = std::filesystem::path(workDir) / (stem + ".png");
    {
        // The inner block closes the stream, so the whole drawing is on disk before rsvg-convert
        // opens it.
        std::ofstream out(svgPath, std::ios::binary);
        out << svg;
        if (!out) {
            throw std::runtime_error("cannot write " + svgPath.string());
        }
    }
    ProcessRunner::Run({"rsvg-convert", "--width", std::to_string(width), "--height", std::to_string(height),
                        "--format", "png", "--output", pngPath.string(), svgPath.string()});
    Image image = Image::Load(pngPath.string());
    // Reached only after the PNG has loaded. If the tool or the load throws, the temporary files
    // stay in the work folder.
    std::filesystem::remove(svgPath);
    std::filesystem::remove(pngPath);
    return image;
}

Image PictureMaker::Render(const PictureEntry& entry)
{
    // The side of the fitting box in pixels; 0, the default, leaves the drawing as rendered.
    const int fit = std::stoi(Value(entry, "fit", "0"));
    Image image;
    if (entry.source.rfind("emoji:", 0) == 0) {
        image = RenderEmoji(entry);
    } else if (fit > 0) {
        // Drawn larger and then fitted, so that every food fills its cell alike.
        image = RenderSvg(entry, entry.width * 2, entry.height * 2);
    } else {
        image = RenderSvg(entry, entry.width, entry.height);
    }
    if (fit > 0) {
        image = FitInto(image, entry.width, entry.height, fit);
    }
    // Stops a picture of the wrong size before it is saved, chiefly an unfitted emoji.
    if (image.Width() != entry.width || image.Height() != entry.height) {
        throw std::runtime_error(entry.name + ": came out " + std::to_string(image.Width()) + "x" +
                                 std::to_string(image.Height()));
    }
    const float shadow = std::stof(Value(entry, "shadow", "0"));
    if (shadow > 0.0f) {
        // A soft shadow below the picture lifts it off whatever it stands on.
        const int offset = std::max(1, entry.height / 40);
        Image withShadow(entry.width, entry.height);
        withShadow.Draw(image.Shadow(static_cast<float>(entry.height) / 40.0f, 0.16f, 0.08f, 0.05f, shadow), 0, offset);
        // Drawn after the shadow, so the picture covers it and only the part sticking out shows.
        withShadow.Draw(image, 0, 0);
        image = withShadow;
    }
    return image;
}

void PictureMaker::Make(const PictureEntry& entry)
{
    const Image image = Render(entry);
    const std::filesystem::path target = std::filesystem::path(outDir) / (entry.name + ".png");
    // Entry names may contain slashes, so the target can lie in a folder that does not exist yet.
    std::filesystem::create_directories(target.parent_path());
    image.Save(target.string());
}

}
