/*
 * Loads a font file whole into memory and opens it at the sizes asked for, keeping one face for
 * each mix of size, outline and emboldening. The measuring methods get their face through Face and
 * answer 0 when there is none. The faces read bytes_ in place, so it must stay unchanged for as
 * long as they exist.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/FontFace.h"

namespace Velm {

namespace {
std::shared_ptr<Font> LoadDefault(const char* file) {
    const std::filesystem::path candidates[] = {
        Application::ResourceRoot() / "Fonts" / file,
        std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file,
    };
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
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
    // Opening at the end makes tellg give the file's size.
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
    // A short read drops everything, so a partial font is never parsed; the emptiness test below
    // then rejects it.
    if (size > 0 && !in.read(reinterpret_cast<char*>(font->bytes_.data()), size)) font->bytes_.clear();
    font->name_ = path.stem().string();
    // Opening one face proves that the data is a font, and that face stays in faces_ for later
    // use.
    if (font->bytes_.empty() || !font->Face(16)) {
        Log::Error("Not a usable font: " + path.string());
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // Loaded at the first call and kept for the whole run. A failed load is kept as well, so
    // callers must expect null.
    static const std::shared_ptr<Font> font = LoadDefault("DejaVuSans.ttf");
    return font;
}

std::shared_ptr<Font> Font::DefaultBold() {
    static const std::shared_ptr<Font> font = LoadDefault("DejaVuSans-Bold.ttf");
    return font;
}

// Defined where FontFace is a complete type, which destroying the owned faces requires.
Font::~Font() = default;

FontFace* Font::Face(int size, int outline, bool embolden) {
    // Clamped before the key is built, so sizes 0 and 1 share one entry, as do 512 and 600.
    size = std::clamp(size, 1, 512);
    outline = std::clamp(outline, 0, 64);
    const auto key = std::make_tuple(size, outline, embolden);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    // The bytes stay owned here; the face only reads them.
    std::unique_ptr<FontFace> face = FontFace::Open(bytes_, size, outline, embolden);
    if (!face) Log::Error("Cannot open the font " + name_ + " at size " + std::to_string(size));
    // A failed open is stored as null, so asking again finds that entry and neither retries nor
    // logs a second time. The map keeps ownership; callers must not delete the pointer.
    return (faces_[key] = std::move(face)).get();
}

int Font::LineSkip(int size) {
    FontFace* face = Face(size);
    return face ? face->LineSkip() : 0;
}

int Font::Ascent(int size) {
    FontFace* face = Face(size);
    return face ? face->Ascent() : 0;
}

int Font::Width(int size, std::string_view text) {
    FontFace* face = Face(size);
    if (!face || text.empty()) return 0;
    int w = 0, h = 0;
    // Both dimensions come back through the references, and the height is dropped.
    face->Measure(text, w, h);
    return w;
}

int Font::Fit(int size, std::string_view text, int maxWidth) {
    FontFace* face = Face(size);
    if (!face || text.empty()) return 0;
    return face->Fit(text, maxWidth);
}

}  // namespace Velm
