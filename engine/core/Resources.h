#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Velm {

// A text asset (level records, configuration) loaded by name.
struct TextAsset {
    std::string text;
    std::filesystem::path path;
    static const std::vector<std::string>& Extensions();
    static std::shared_ptr<TextAsset> LoadFromFile(const std::filesystem::path& path);
};

// Named resources below the resource root, found by name without extension
// ("FoodIcons/Apple", "Levels/Level_12"). A type T that can be loaded provides
// `static const std::vector<std::string>& Extensions()` and
// `static std::shared_ptr<T> LoadFromFile(const std::filesystem::path&)`. Loaded resources are
// cached by type and name.
class Resources {
public:
    explicit Resources(std::filesystem::path root = {});

    const std::filesystem::path& Root() const { return root_; }
    void SetRoot(std::filesystem::path root);

    // The file for a name with one of the extensions, or nothing.
    std::optional<std::filesystem::path> Find(std::string_view name, const std::vector<std::string>& extensions) const;
    // The names (without extension, sorted) of the files directly inside a collection folder.
    std::vector<std::string> List(std::string_view collection) const;

    template <typename T>
    std::shared_ptr<T> Load(std::string_view name) {
        const Key key{std::type_index(typeid(T)), std::string(name)};
        if (auto it = cache_.find(key); it != cache_.end()) return std::static_pointer_cast<T>(it->second);
        std::shared_ptr<T> loaded;
        if (auto path = Find(name, T::Extensions())) loaded = T::LoadFromFile(*path);
        if (!loaded) ReportMissing(name);
        // Misses are cached too, so that a missing picture is reported once, not every frame.
        cache_[key] = loaded;
        return loaded;
    }
    std::shared_ptr<TextAsset> LoadText(std::string_view name) { return Load<TextAsset>(name); }

    void ClearCache() { cache_.clear(); }

    // Loads a resource ahead of need (background scene loads). Each subsystem that owns a resource
    // type adds a preloader; the first that knows the name loads it.
    using Preloader = std::function<bool(std::string_view)>;
    void AddPreloader(Preloader preloader) { preloaders_.push_back(std::move(preloader)); }
    void Preload(std::string_view name);

private:
    using Key = std::pair<std::type_index, std::string>;
    void ReportMissing(std::string_view name) const;

    std::filesystem::path root_;
    std::map<Key, std::shared_ptr<void>> cache_;
    std::vector<Preloader> preloaders_;
};

}  // namespace Velm
