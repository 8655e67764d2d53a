/*
 * Maps resource names to files below a root folder, lists folders and reads text files whole.
 * Find() vets a name and then tries the extensions in order; the header's Load() builds on it,
 * adding the cache and the report of a miss.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace Velm {

const std::vector<std::string>& TextAsset::Extensions() {
    // Order is precedence: with both a .json and a .txt of one name, the .json is loaded.
    static const std::vector<std::string> extensions{".json", ".txt", ".csv", ""};
    return extensions;
}

std::shared_ptr<TextAsset> TextAsset::LoadFromFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored, line endings included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Cannot read text asset " + path.string());
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto asset = std::make_shared<TextAsset>();
    asset->text = text.str();
    asset->path = path;
    return asset;
}

Resources::Resources(std::filesystem::path root) : root_(std::move(root)) {}

void Resources::SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
    // Cache keys do not contain the root, so old entries, misses included, would otherwise answer
    // for the new folder.
    cache_.clear();
}

static bool SafeName(std::string_view name) {
    // Names are relative paths below the root; nothing may climb out of it.
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    // The <= lets a trailing slash produce one last empty part, so "Levels/" is rejected just like
    // "a//b".
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == ".." || part == "." || part.empty()) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view name, const std::vector<std::string>& extensions) const {
    if (!SafeName(name)) return std::nullopt;
    std::error_code ec;
    for (const auto& ext : extensions) {
        std::filesystem::path candidate = root_ / (std::string(name) + ext);
        // With the error code, a failing check counts as not found instead of throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> Resources::List(std::string_view collection) const {
    std::vector<std::string> names;
    if (!collection.empty() && !SafeName(collection)) return names;
    std::error_code ec;
    const std::filesystem::path folder = root_ / std::string(collection);
    // A folder that cannot be opened sets ec, which ends the loop and gives an empty list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        names.push_back(it->path().stem().string());
    }
    std::sort(names.begin(), names.end());
    // unique() drops only neighbouring duplicates, hence the sort; Apple.json and Apple.txt become
    // one "Apple".
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void Resources::ReportMissing(std::string_view name) const {
    Log::Warning("Resource '" + std::string(name) + "' not found below " + root_.string());
}

void Resources::Preload(std::string_view name) {
    for (const auto& preloader : preloaders_)
        if (preloader(name)) return;
}

}  // namespace Velm
