#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Velm {

class PreferenceStore;

// The process-wide preference store. Open() binds it to a file in the player's data folder;
// until then (and after Close()) it behaves as an empty store kept in memory, and says so once
// in the log. Values set before Open() are not carried into the file.
class Prefs {
public:
    // True when the store is backed by its file (see PreferenceStore for the fallbacks).
    static bool Open(const std::filesystem::path& path);
    static void Close();
    static bool IsOpen();

    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool SetString(std::string_view key, std::string_view value);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
    static bool Save();
    // Keeps `value` (a damaged document found under `key`) for recovery by hand before it is
    // replaced or removed: under `key` + ".corrupt", or ".corrupt.1", ".2", ... when that is
    // taken. A value already kept is not kept twice. The key it is under, or nothing when it
    // could not be stored.
    static std::optional<std::string> KeepAside(std::string_view key, std::string_view value);
};

}  // namespace Velm
