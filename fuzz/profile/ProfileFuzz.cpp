// The profile and snapshot documents: what normalises, normalises to itself; the snapshot
// provider answers for any text; and a profile file of any content is bound, set aside or
// refused without faulting, leaving a bound document that is normalised.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Application.h"
#include "engine/platform/Prefs.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "game/progress/PlayerDataHost.h"
#include "host/common/InvalidDataError.h"
#include "host/common/InvalidOperationError.h"
#include "host/common/JsonFormatError.h"
#include "host/common/StorageError.h"
#include "host/common/UnsupportedFormatError.h"
#include "host/profile/VeskProfile.h"
#include "host/profile/VeskSnapshot.h"

using namespace OrvexSDK;

namespace {

constexpr const char* kPlayer = "fuzz-player";

// Normalize's refusals of a bad document; anything else escaping is a fault.
template <typename F>
bool Refused(F f) {
    try {
        f();
        return false;
    } catch (const JsonFormatError&) {
    } catch (const InvalidDataError&) {
    } catch (const UnsupportedFormatError&) {
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    Velm::Application::SetPersistentDataPath(QuillmoorFuzz::ScratchFolder());
    Velm::Prefs::Open(QuillmoorFuzz::ScratchFolder() / "preferences.db");
    Quillmoor::PlayerDataHost::ConnectCloudProfile(500);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(QuillmoorFuzz::Text(data, size));
    std::string normal;
    if (!Refused([&] { normal = VeskProfile::Normalize(text); })) {
        std::string twice;
        QUILLMOOR_FUZZ_CHECK(!Refused([&] { twice = VeskProfile::Normalize(normal); }), "a normalised document is accepted");
        QUILLMOOR_FUZZ_CHECK(twice == normal, "a normalised document normalises to itself");
        std::optional<Velm::Json> record;
        QUILLMOOR_FUZZ_CHECK(!Refused([&] { record = VeskProfile::ParseSnapshot(normal); }), "a normalised snapshot reads");
        QUILLMOOR_FUZZ_CHECK(record.has_value() == (normal != "{}"), "only the empty document holds no record");
    }
    VeskSnapshot snapshot;
    std::string migrated;
    if (!Refused([&] { migrated = snapshot.MigrateSnapshot(text); }))
        QUILLMOOR_FUZZ_CHECK(migrated == normal, "a migrated snapshot is the normalised document");
    Refused([&] { snapshot.HasPersistableData(text); });

    // The same text as the player's stored profile file, then as a guest record of this device
    // that binding moves into a new profile.
    for (const bool asGuest : {false, true}) {
        const std::filesystem::path folder = QuillmoorFuzz::ScratchFolder() / "players";
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        Velm::Prefs::DeleteAll();
        if (asGuest) {
            Velm::Prefs::SetString(VeskProfile::GuestRecordKey, text);
        } else {
            const std::filesystem::path file = VeskProfile::ProfilePath(folder / VeskProfile::FolderId(kPlayer));
            std::filesystem::create_directories(file.parent_path(), ignored);
            QuillmoorFuzz::WriteBytes(file, text);
        }
        try {
            VeskProfile::Bind(kPlayer);
        } catch (const StorageError& e) {
            QUILLMOOR_FUZZ_CHECK(false, e.what());
        } catch (const InvalidOperationError& e) {
            QUILLMOOR_FUZZ_CHECK(false, e.what());
        } catch (const UnsupportedFormatError&) {
            // A document of another version is left for the version that wrote it.
            QUILLMOOR_FUZZ_CHECK(!VeskProfile::Owner(), "a refused profile binds nobody");
            continue;
        }
        QUILLMOOR_FUZZ_CHECK(VeskProfile::Owner() == std::optional<std::string>(kPlayer), "the player is bound");
        if (asGuest) {
            QUILLMOOR_FUZZ_CHECK(!Velm::Prefs::HasKey(VeskProfile::GuestRecordKey), "the guest record leaves its key");
            // What did not move into the profile is kept aside, not lost.
            const std::string aside = std::string(VeskProfile::GuestRecordKey) + ".corrupt";
            if (Velm::Prefs::HasKey(aside)) {
                QUILLMOOR_FUZZ_CHECK(VeskProfile::Raw() == "{}", "a damaged guest record moves nothing into the profile");
                QUILLMOOR_FUZZ_CHECK(Velm::Prefs::GetString(aside) == text, "the damaged guest record is kept as it was");
            }
        }
        std::string bound;
        QUILLMOOR_FUZZ_CHECK(!Refused([&] { bound = VeskProfile::Normalize(VeskProfile::Raw()); }), "a bound document is valid");
        QUILLMOOR_FUZZ_CHECK(bound == VeskProfile::Raw(), "a bound document is normalised");
        VeskProfile::Unbind();
    }
    return 0;
}
