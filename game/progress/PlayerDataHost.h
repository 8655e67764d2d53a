#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Quillmoor {

// Where the player record meets the host platform: the signed-in player's cloud profile, which
// holds the record while it is bound, and the host session's cloud backup, told after every
// change of the record.
//
// Once ConnectCloudProfile has run, the record lives in the signed-in player's cloud profile
// (OrvexSDK::VeskProfile) whenever one is bound, and in the preference store otherwise. Until the
// host session installs its backup with SetBackupHandler, Backup does nothing, exactly as it does
// before the session is ready. Nothing else changes for the record's callers.
class PlayerDataHost {
public:
    // The bound profile's side of the record.
    class Profile {
    public:
        virtual ~Profile() = default;
        // The current document.
        virtual std::string Raw() const = 0;
        // Replaces the document. Throws when it cannot be written; the old document then stays.
        virtual void Commit(std::string_view json) = 0;
    };

    PlayerDataHost() = delete;

    // The bound profile (a signed-in player's), or null while the record lives in the preferences.
    static Profile* BoundProfile();
    // A profile of the caller's own that takes precedence over the cloud profile.
    static void BindProfile(Profile* profile);

    // Lets the cloud profile hold the record while a player is bound: tells it the record's form
    // (with the first-run record of `initialCoins` coins) and resets the record's caches whenever
    // it replaces the document.
    static void ConnectCloudProfile(int initialCoins);
    // Called after a cloud snapshot replaced the record, so that what shows the coins re-reads them.
    static void SetSnapshotAppliedHandler(std::function<void()> handler);

    // Asks the host session to save the cloud copy now (immediate) or to mark it as changed.
    static void Backup(bool immediate);
    static void SetBackupHandler(std::function<void(bool immediate)> handler);
};

}  // namespace Quillmoor
