/*
 * Keeps the signed-in player's profile document in memory and on disk, one folder per player. Bind
 * settles which document a player starts with: the stored profile, its backup, a guest record from
 * the preferences, or an empty object. Text from those sources passes through Normalize, which has
 * ParseSnapshot check it against the installed schema and rebuild it in a uniform shape. Commit
 * replaces the document and Unbind drops it from memory; both, like Bind, then call the schema's
 * documentReplaced. The state is shared by the whole process, and the schema must be installed
 * before Bind.
 */
#include "host/profile/VeskProfile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Crypto.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Prefs.h"
#include "host/common/InvalidDataError.h"
#include "host/common/InvalidOperationError.h"
#include "host/common/JsonFormatError.h"
#include "host/common/StorageError.h"
#include "host/common/UnsupportedFormatError.h"

namespace OrvexSDK {
namespace {

using Velm::Json;

// Owner and folder are set together by Bind and cleared together by Unbind. The raw text is "{}"
// while no player is bound, and also for a bound player without a record. The signedOut flag is
// raised by Unbind and lowered by Bind or BeginSession.
struct State {
    std::optional<PlayerRecordSchema> schema;
    std::optional<std::string> owner;
    std::optional<std::filesystem::path> folder;
    std::string raw = "{}";
    bool signedOut = false;
};

State& S() {
    static State state;
    return state;
}

const PlayerRecordSchema& Schema() {
    if (!S().schema) throw InvalidOperationError("No player record schema is installed.");
    return *S().schema;
}

// Does nothing without a schema or a callback, so Unbind works before InstallSchema.
void DocumentReplaced() {
    if (S().schema && S().schema->documentReplaced) S().schema->documentReplaced();
}

bool IsBlank(std::string_view text) {
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Member names repeated within one object: a reader would silently keep one of them, and which
// one differs between readers, so such a document is refused.
std::optional<std::string> DuplicateMember(std::string_view text) {
    // One set of names per object still open, innermost last, so equal names in different objects
    // do not clash. In {"a":{"b":1},"a":2} the inner set is popped before the second "a" arrives,
    // which then fails to insert into the outer set.
    std::vector<std::set<std::string>> open;
    std::optional<std::string> duplicate;
    const Json::parser_callback_t check = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start: open.emplace_back(); break;
            case Json::parse_event_t::object_end:
                if (!open.empty()) open.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second && !duplicate)
                    duplicate = parsed.get<std::string>();
                break;
            default: break;
        }
        return true;
    };
    // Parsed only for the callback's sake; the caller has already established that the text is
    // valid JSON.
    const Json scanned = Json::parse(text.begin(), text.end(), check, false);
    (void)scanned;
    return duplicate;
}

// Parses first, so that malformed text is reported as such and the scan for repeated names only
// sees valid JSON.
Json ParseObject(std::string_view raw) {
    std::string error;
    std::optional<Json> doc = Velm::ParseJsonObject(raw, &error);
    if (!doc) throw JsonFormatError("Player profile is not a JSON object: " + error);
    if (const auto name = DuplicateMember(raw)) throw JsonFormatError("Player profile repeats the member \"" + *name + "\".");
    return std::move(*doc);
}

// These three may be missing from older documents, so ParseSnapshot checks and fills them apart
// from the other members.
bool IsLedger(const std::string& name) {
    return name == "SchemaVersion" || name == "WalletUpdatedAt" || name == "HasProgress";
}

// A whole number is accepted where the template has a float, since 3 and 3.0 mean the same there.
// Integers are compared loosely because the library gives signed and unsigned ones different
// types: a parsed 5 is unsigned, an int set in code is signed.
bool SameKind(const Json& templateValue, const Json& value) {
    if (templateValue.is_number_float()) return value.is_number();
    if (templateValue.is_number_integer()) return value.is_number_integer();
    return templateValue.type() == value.type();
}

bool IsInt32(const Json& value) {
    if (!value.is_number_integer()) return false;
    // Unsigned values are compared as unsigned, because a huge one would turn negative when read
    // as int64. 2147483647 passes and 2147483648 does not.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    const std::int64_t v = value.get<std::int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

std::string ReadOrThrow(const std::filesystem::path& path) {
    std::optional<std::string> text = Velm::FileSystem::ReadFile(path);
    if (!text) throw StorageError("Cannot read " + path.string());
    return std::move(*text);
}

// The document of a file, or nothing when it is damaged (bad JSON or invalid data). Any other
// failure (unreadable, another version) propagates.
std::optional<std::string> ReadUsable(const std::filesystem::path& path, std::string& reason) {
    // Read outside the try: a file that cannot be read is not a damaged one, and must not lead
    // Bind to move it aside or reset the profile.
    const std::string text = ReadOrThrow(path);
    try {
        return VeskProfile::Normalize(text);
    } catch (const JsonFormatError& e) {
        reason = e.what();
    } catch (const InvalidDataError& e) {
        reason = e.what();
    }
    return std::nullopt;
}

// Keeps a damaged file for support instead of deleting it.
void MoveAside(const std::filesystem::path& path) {
    std::filesystem::path aside = path;
    aside += ".damaged";
    // The rename stays within the folder and replaces an earlier ".damaged" file, so only the
    // latest one is kept.
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        throw StorageError("Cannot move the damaged " + path.string() + " aside: " + std::strerror(errno));
    Velm::FileSystem::SyncDirectory(path.parent_path());
}

// A guest record from before every member existed: the missing ones take their defaults, so that
// the player's progress moves over instead of being refused.
std::string FillGuestRecord(const std::string& guest) {
    if (IsBlank(guest)) return "{}";
    Json doc = ParseObject(guest);
    if (doc.empty()) return "{}";
    // The ledger members are left out on purpose. A default SchemaVersion would make the record
    // count as versioned and demand the other two, and a default HasProgress would keep
    // ParseSnapshot from working out progress from the contents.
    for (const auto& [name, value] : Schema().defaults.items())
        if (!IsLedger(name) && !doc.contains(name)) doc[name] = value;
    return Velm::DumpJson(doc);
}

}  // namespace

void VeskProfile::InstallSchema(PlayerRecordSchema schema) { S().schema = std::move(schema); }
bool VeskProfile::HasSchema() { return S().schema.has_value(); }

const std::optional<std::string>& VeskProfile::Owner() { return S().owner; }
const std::optional<std::filesystem::path>& VeskProfile::Folder() { return S().folder; }
const std::string& VeskProfile::Raw() { return S().raw; }
bool VeskProfile::SignedOut() { return S().signedOut; }
void VeskProfile::BeginSession() { S().signedOut = false; }

// The first four bytes of the SHA-256 digest, written as eight hex digits.
std::string VeskProfile::Hash8(std::span<const std::uint8_t> value) {
    const Velm::Crypto::Sha256Digest digest = Velm::Crypto::Sha256(value);
    return Velm::Crypto::HexEncode(std::span<const std::uint8_t>(digest.data(), 4), true);
}

std::string VeskProfile::Hash8(std::string_view text) {
    return Hash8(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Existing profiles are found again through this hash, so changing it would leave them behind in
// folders nobody looks up. It also makes a valid folder name of any identity.
std::string VeskProfile::FolderId(std::string_view owner) { return Velm::Crypto::Sha256HexUpper(owner); }

std::filesystem::path VeskProfile::ProfilePath(const std::filesystem::path& folder) { return folder / "profile.json"; }

void VeskProfile::Bind(const std::string& owner) {
    // Binding the current owner again is a no-op: the file is not read again and no callback runs.
    if (S().owner && *S().owner == owner) return;
    if (IsBlank(owner)) throw InvalidOperationError("Missing player identity.");
    // Called only for its exception. Without it, a player starting from an empty document would be
    // bound without a schema and nobody would notice.
    Schema();

    const std::filesystem::path folder = Velm::Application::PersistentDataPath() / "players" / FolderId(owner);
    if (!Velm::FileSystem::EnsureDirectory(folder)) throw StorageError("Cannot create the player folder " + folder.string());
    const std::filesystem::path path = ProfilePath(folder);
    const std::filesystem::path backup = Velm::AtomicFile::BackupPath(path);
    // Log lines carry this short hash instead of the player's identity.
    const std::string tag = "hash8=" + Hash8(owner);

    std::string document;
    const bool hasProfile = Velm::FileSystem::IsRegularFile(path);
    // A backup alone also counts as a stored profile, so a guest record cannot take its place.
    if (hasProfile || Velm::FileSystem::IsRegularFile(backup)) {
        std::string reason = "the file is missing";
        std::optional<std::string> current = hasProfile ? ReadUsable(path, reason) : std::nullopt;
        if (current) {
            document = std::move(*current);
        } else {
            Velm::Log::Warning("profile_damaged " + tag + " reason=" + reason + "; trying its backup");
            std::string backupReason = "no backup";
            std::optional<std::string> saved =
                Velm::FileSystem::IsRegularFile(backup) ? ReadUsable(backup, backupReason) : std::nullopt;
            if (saved) {
                std::string error;
                // The backup is put back in the profile's place before its text is used, so that
                // memory and disk agree.
                if (!Velm::AtomicFile::RestoreBackup(path, &error)) throw StorageError(error);
                Velm::Log::Warning("profile_restored " + tag + " from=bak");
                document = std::move(*saved);
            } else {
                // Without a usable backup the player would be locked out for good; start from an
                // empty document instead, so that the cloud copy wins the next merge.
                if (hasProfile) MoveAside(path);
                Velm::Log::Error("profile_reset " + tag + " reason=" + backupReason +
                                 "; the damaged file is kept as profile.json.damaged");
                // Not written to disk here; the profile file appears with the first Commit.
                document = "{}";
            }
        }
    } else if (Velm::Prefs::HasKey(GuestRecordKey)) {
        const std::string guest = Velm::Prefs::GetString(GuestRecordKey);
        std::string reason;
        try {
            document = Normalize(FillGuestRecord(guest));
        } catch (const JsonFormatError& e) {
            reason = e.what();
        } catch (const InvalidDataError& e) {
            reason = e.what();
        }
        if (reason.empty()) {
            // The profile must be on disk before the guest record is deleted below. If this
            // throws, the record is still in the preferences for the next attempt.
            Write(path, document);
            Velm::Log::Info("profile_migrated " + tag);
        } else {
            // A damaged guest record would refuse every sign-in on this device for good: it is
            // kept aside in the preferences and the player starts from an empty profile, so
            // that the cloud copy wins the next merge.
            const auto kept = Velm::Prefs::KeepAside(GuestRecordKey, guest);
            // Throwing here also skips the deletion below, so the only copy of the record is not
            // lost.
            if (!kept) throw StorageError("Cannot keep the damaged guest record aside in the preferences");
            Velm::Log::Error("guest_record_damaged " + tag + " reason=" + reason +
                             "; not moved into the profile, kept under the preference key \"" + *kept + "\"");
            document = "{}";
        }
    } else {
        document = "{}";
    }

    // Guest progress made on this device gives way to the stored profile.
    if (Velm::Prefs::HasKey(GuestRecordKey)) {
        if (!Velm::Prefs::DeleteKey(GuestRecordKey) || !Velm::Prefs::Save())
            Velm::Log::Warning("The guest record could not be removed from the preferences");
    }

    // Assigned only after everything that can throw on a storage or data error, so a failed Bind
    // leaves the previous player's state whole. The callback comes last and finds the new document
    // in place.
    S().owner = owner;
    S().folder = folder;
    S().raw = std::move(document);
    S().signedOut = false;
    DocumentReplaced();
}

// Clears only the memory; the player's files stay for the next Bind.
void VeskProfile::Unbind() {
    S().owner.reset();
    S().folder.reset();
    S().raw = "{}";
    S().signedOut = true;
    DocumentReplaced();
}

// The text is stored as given, without Normalize. The file is written first: if that fails, the
// exception leaves the document in memory unchanged and no callback runs.
void VeskProfile::Commit(const std::string& json) {
    if (!S().folder) throw InvalidOperationError("No player profile is bound.");
    Write(ProfilePath(*S().folder), json);
    S().raw = json;
    DocumentReplaced();
}

void VeskProfile::NotifySnapshotApplied() {
    if (S().schema && S().schema->snapshotApplied) S().schema->snapshotApplied();
}

void VeskProfile::Write(const std::filesystem::path& path, const std::string& json) {
    std::string error;
    if (!Velm::AtomicFile::Write(path, json, &error)) throw StorageError(error);
}

// An empty object stays "{}", the mark for "no record yet". Without a write function in the schema
// the record is dumped as plain JSON.
std::string VeskProfile::Normalize(std::string_view raw) {
    const std::optional<Json> record = ParseSnapshot(raw);
    if (!record) return "{}";
    const PlayerRecordSchema& schema = Schema();
    return schema.write ? schema.write(*record) : Velm::DumpJson(*record);
}

// Checks everything first and builds the result afterwards, so a caller gets a complete record,
// nothing for an empty object, or an exception.
std::optional<Json> VeskProfile::ParseSnapshot(std::string_view raw) {
    const Json doc = ParseObject(raw);
    if (doc.empty()) return std::nullopt;
    const PlayerRecordSchema& schema = Schema();

    const auto version = doc.find("SchemaVersion");
    const bool versioned = version != doc.end();
    // Comparing the printed text avoids any overflow with huge numbers; the integer test already
    // refuses 1.0.
    if (versioned && !(version->is_number_integer() && version->dump() == "1"))
        throw UnsupportedFormatError("Unsupported player profile version.");
    // Only a document without a version may lack these two; it then gets wallet time 0 and a
    // progress flag worked out below.
    if (versioned && (!doc.contains("WalletUpdatedAt") || !doc.contains("HasProgress")))
        throw InvalidDataError("Incomplete player ledger.");

    for (const auto& [name, templateValue] : schema.defaults.items()) {
        if (IsLedger(name)) continue;
        const auto it = doc.find(name);
        if (it == doc.end() || !SameKind(templateValue, *it)) throw InvalidDataError("Incomplete player profile.");
        // Integer members must lie between 0 and 2147483647.
        if (templateValue.is_number_integer()) {
            if (!IsInt32(*it) || it->get<std::int64_t>() < 0) throw InvalidDataError("Invalid player counter.");
        } else if (templateValue.is_number_float()) {
            // Stored as a 32-bit float: a value beyond its range would be written back as null.
            const double v = it->get<double>();
            // For example 1e39 is a finite double but above the float limit of about 3.4e38.
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
                throw InvalidDataError("Invalid player counter.");
        }
    }

    const auto hasProgress = doc.find("HasProgress");
    if (hasProgress != doc.end() && !hasProgress->is_boolean()) throw InvalidDataError("Invalid player ledger.");
    // The loop above has compared the list's own type with the template if the template has it;
    // here only the elements are left to check.
    if (const auto list = doc.find("ListPurchasedProduct"); list != doc.end())
        for (const Json& item : *list)
            if (!item.is_string()) throw InvalidDataError("Invalid player ledger.");
    if (const auto list = doc.find("ListStarData"); list != doc.end())
        for (const Json& item : *list) {
            if (!item.is_object()) throw InvalidDataError("Invalid player ledger.");
            const auto level = item.find("Level");
            const auto star = item.find("Star");
            // Both must fit 32 bits, but unlike the counters above they may be negative.
            if (level == item.end() || star == item.end() || !IsInt32(*level) || !IsInt32(*star))
                throw InvalidDataError("Invalid player ledger.");
        }

    // A member that is present but has an empty test function is refused, not waved through.
    for (const auto& [name, valid] : schema.optionalMembers)
        if (const auto it = doc.find(name); it != doc.end() && !(valid && valid(*it)))
            throw InvalidDataError("Invalid player ledger.");

    std::int64_t wallet = 0;
    if (const auto it = doc.find("WalletUpdatedAt"); it != doc.end()) {
        // The unsigned case needs its own limit, since 9223372036854775808 would wrap to a
        // negative number when read as int64.
        const bool fits = it->is_number_integer() &&
                          (it->is_number_unsigned()
                               ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                               : it->get<std::int64_t>() >= 0);
        if (!fits) throw InvalidDataError("Invalid wallet timestamp.");
        wallet = it->get<std::int64_t>();
    }

    bool progress = false;
    if (hasProgress != doc.end()) {
        progress = hasProgress->get<bool>();
    } else {
        // Written before the ledger existed: progress is anything that differs from a first run.
        for (const auto& [name, fresh] : schema.firstRun.items()) {
            // Members missing from the document do not count as progress. Where a first run has
            // 100, a stored 150 makes the flag true and a stored 100 leaves it false.
            const auto it = doc.find(name);
            if (it != doc.end() && *it != fresh) {
                progress = true;
                break;
            }
        }
    }

    // Built afresh from the template, so members that neither the template nor the optional list
    // names are dropped.
    Json record = Json::object();
    for (const auto& [name, templateValue] : schema.defaults.items()) {
        if (name == "SchemaVersion") {
            record[name] = 1;
        } else if (name == "WalletUpdatedAt") {
            record[name] = wallet;
        } else if (name == "HasProgress") {
            record[name] = progress;
        } else if (name == "ListStarData") {
            Json stars = Json::array();
            // Keeps just the two checked fields of each entry; anything else in it is left behind.
            for (const Json& item : doc[name]) stars.push_back(Json{{"Level", item["Level"]}, {"Star", item["Star"]}});
            record[name] = std::move(stars);
        } else if (templateValue.is_number_float()) {
            // Turns a whole number into a float, so 3 and 3.0 end up in the same form.
            record[name] = doc[name].get<double>();
        } else {
            record[name] = doc[name];
        }
    }
    // Optional members are copied when present and get no default when absent.
    for (const auto& [name, valid] : schema.optionalMembers)
        if (const auto it = doc.find(name); it != doc.end()) record[name] = *it;
    return record;
}

}  // namespace OrvexSDK
