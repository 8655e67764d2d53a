#include "engine/render/Font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace Velm {

namespace {
bool EnsureTtf() {
    static const bool ready = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        Log::Error(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
        return false;
    }();
    return ready;
}

std::shared_ptr<Font> LoadDefault(const char* file) {
    const std::filesystem::path candidates[] = {
        Application::ResourceRoot() / "Fonts" / file,
        std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file,
    };
    std::error_code ec;
    for (const auto& path : candidates)
        if (std::filesystem::is_regular_file(path, ec)) return Font::LoadFromFile(path);
    Log::Error(std::string("The default font ") + file + " is missing (install fonts-dejavu-core)");
    return nullptr;
}
}  // namespace

const std::vector<std::string>& Font::Extensions() {
    static const std::vector<std::string> extensions{".ttf", ".otf"};
    return extensions;
}

std::shared_ptr<Font> Font::LoadFromFile(const std::filesystem::path& path) {
    if (!EnsureTtf()) return nullptr;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        Log::Error("Cannot read the font " + path.string());
        return nullptr;
    }
    auto font = std::shared_ptr<Font>(new Font());
    // One read of the whole file: a font is most of a megabyte, too much to read a byte at a time.
    const std::streamsize size = in.tellg();
    in.seekg(0);
    font->bytes_.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(font->bytes_.data()), size)) font->bytes_.clear();
    font->name_ = path.stem().string();
    if (font->bytes_.empty() || !font->Face(16)) {
        Log::Error("Not a usable font: " + path.string());
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static const std::shared_ptr<Font> font = LoadDefault("DejaVuSans.ttf");
    return font;
}

std::shared_ptr<Font> Font::DefaultBold() {
    static const std::shared_ptr<Font> font = LoadDefault("DejaVuSans-Bold.ttf");
    return font;
}

Font::~Font() {
    for (auto& [key, face] : faces_)
        if (face) TTF_CloseFont(face);
}

TTF_Font* Font::Face(int size, int outline) {
    size = std::clamp(size, 1, 512);
    outline = std::clamp(outline, 0, 64);
    const auto key = std::make_pair(size, outline);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    // The bytes stay owned here; the stream only reads them.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    TTF_Font* face = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!face) Log::Error("Cannot open the font " + name_ + " at size " + std::to_string(size) + ": " + TTF_GetError());
    if (face && outline > 0) TTF_SetFontOutline(face, outline);
    faces_[key] = face;
    return face;
}

int Font::LineSkip(int size) {
    TTF_Font* face = Face(size);
    return face ? TTF_FontLineSkip(face) : 0;
}

int Font::Ascent(int size) {
    TTF_Font* face = Face(size);
    return face ? TTF_FontAscent(face) : 0;
}

int Font::Width(int size, std::string_view text) {
    TTF_Font* face = Face(size);
    if (!face || text.empty()) return 0;
    scratch_.assign(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(face, scratch_.c_str(), &w, &h) != 0) return 0;
    return w;
}

int Font::Fit(int size, std::string_view text, int maxWidth) {
    TTF_Font* face = Face(size);
    if (!face || text.empty()) return 0;
    scratch_.assign(text);
    int extent = 0, count = 0;
    if (TTF_MeasureUTF8(face, scratch_.c_str(), std::max(0, maxWidth), &extent, &count) != 0) return 0;
    return count;
}

}  // namespace Velm
