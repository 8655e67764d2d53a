#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/Json.h"
#include "host/profile/PlayerRecordSchema.h"

namespace OrvexSDK {

// The signed-in player's profile: the player record in "players/<SHA-256 of the id>/profile.json"
// below the persistent data folder, written atomically with the previous version kept as ".bak".
// Every document is validated and normalised before it is accepted.
//
// Failures are exceptions: InvalidOperationError (no identity, nothing bound), JsonFormatError,
// InvalidDataError and UnsupportedFormatError (documents), StorageError (files).
//
// Main thread only.
class VeskProfile {
public:
    VeskProfile() = delete;

    static constexpr std::string_view GuestRecordKey = "QUILLMOOR_PLAYER_DATA";

    static void InstallSchema(PlayerRecordSchema schema);
    static bool HasSchema();

    static const std::optional<std::string>& Owner();
    static const std::optional<std::filesystem::path>& Folder();
    // The bound player's document; "{}" while nothing is bound.
    static const std::string& Raw();
    // True from Unbind (sign-out) until the next Bind or a new session's start.
    static bool SignedOut();
    // A new host session starts: snapshot calls may bind the signed-in player again.
    static void BeginSession();

    // First 4 bytes of the SHA-256 digest as 8 upper-case hex digits, for log lines.
    static std::string Hash8(std::span<const std::uint8_t> value);
    static std::string Hash8(std::string_view text);
    // The player's folder name: SHA-256 of the id's UTF-8 bytes, 64 upper-case hex digits.
    static std::string FolderId(std::string_view owner);
    static std::filesystem::path ProfilePath(const std::filesystem::path& folder);

    // Makes `owner` the bound player, reading or creating the profile (and moving a guest record
    // of this device into it; a damaged one is kept aside in the preferences instead, and the
    // profile starts empty). On failure nothing changes.
    static void Bind(const std::string& owner);
    static void Unbind();
    // Writes `json` as the bound player's document.
    static void Commit(const std::string& json);
    // Atomic write keeping the replaced file as ".bak".
    static void Write(const std::filesystem::path& path, const std::string& json);

    // Tells the game that a cloud snapshot replaced the document (the coin display re-reads it).
    static void NotifySnapshotApplied();

    // The validated document in the record's own form, "{}" when it holds no record.
    static std::string Normalize(std::string_view raw);
    // The validated record, or nothing for a document without members.
    static std::optional<Velm::Json> ParseSnapshot(std::string_view raw);
};

}  // namespace OrvexSDK
