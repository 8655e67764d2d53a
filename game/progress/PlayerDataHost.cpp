#include "game/progress/PlayerDataHost.h"

#include <utility>

namespace Quillmoor {
namespace {

PlayerDataHost::Profile* boundProfile = nullptr;

std::function<void(bool)>& BackupHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

}  // namespace

PlayerDataHost::Profile* PlayerDataHost::BoundProfile() { return boundProfile; }

void PlayerDataHost::BindProfile(Profile* profile) { boundProfile = profile; }

void PlayerDataHost::Backup(bool immediate) {
    if (auto& handler = BackupHandler()) handler(immediate);
}

void PlayerDataHost::SetBackupHandler(std::function<void(bool)> handler) { BackupHandler() = std::move(handler); }

}  // namespace Quillmoor
