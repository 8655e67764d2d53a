#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Quillmoor {

// Where the player record meets the host platform: the signed-in player's cloud profile, which
// holds the record while it is bound, and the host session's cloud backup, told after every
// change of the record.
//
// Neither exists on this build yet. No profile is ever bound, so the record lives in the
// preference store; and no backup handler is installed, so Backup does nothing, exactly as it does
// before the host session is ready. The cloud profile binds itself with BindProfile, and the host
// session installs its backup with SetBackupHandler; nothing else changes for the record's callers.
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
    static void BindProfile(Profile* profile);

    // Asks the host session to save the cloud copy now (immediate) or to mark it as changed.
    static void Backup(bool immediate);
    static void SetBackupHandler(std::function<void(bool immediate)> handler);
};

}  // namespace Quillmoor
