/*
 * Picks the store that holds the player record and passes events between the record code and the
 * host. PlayerDataHandler asks BoundProfile on each read and save, and uses the preference store
 * when it gets null. The cloud profile can be chosen only after ConnectCloudProfile has run, while
 * the two handlers are looked up at each call and so may be set before or after it.
 */
#include "game/progress/PlayerDataHost.h"

#include <algorithm>
#include <utility>

#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "host/profile/VeskProfile.h"

namespace Quillmoor {
namespace {

PlayerDataHost::Profile* boundProfile = nullptr;

// The record's side of the signed-in player's cloud profile.
class CloudProfile : public PlayerDataHost::Profile {
public:
    std::string Raw() const override { return OrvexSDK::VeskProfile::Raw(); }
    void Commit(std::string_view json) override { OrvexSDK::VeskProfile::Commit(std::string(json)); }
};

CloudProfile cloudProfile;
bool cloudConnected = false;

std::function<void()>& SnapshotAppliedHandler() {
    static std::function<void()> handler;
    return handler;
}

std::function<void(bool)>& BackupHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

}  // namespace

// A profile set through BindProfile wins over the cloud one. Owner is asked on each call, so the
// answer can change between two reads.
PlayerDataHost::Profile* PlayerDataHost::BoundProfile() {
    if (boundProfile) return boundProfile;
    if (cloudConnected && OrvexSDK::VeskProfile::Owner()) return &cloudProfile;
    return nullptr;
}

void PlayerDataHost::ConnectCloudProfile(int initialCoins) {
    OrvexSDK::PlayerRecordSchema schema;
    schema.defaults = PlayerData{}.ToJson();
    schema.firstRun = PlayerData::CreateFresh(initialCoins).ToJson();
    schema.optionalMembers = {
        {"ListGrantedTransaction",
         [](const Velm::Json& v) {
             return v.is_array() && std::all_of(v.begin(), v.end(), [](const Velm::Json& k) { return k.is_string(); });
         }},
        {"ListOpenPurchase",
         [](const Velm::Json& v) {
             // An empty array passes. A missing Coins becomes -1 and fails the test, while 0
             // passes.
             return v.is_array() && std::all_of(v.begin(), v.end(), [](const Velm::Json& p) {
                        return p.is_object() && Velm::JsonGetString(p, "PurchaseId") && Velm::JsonGetString(p, "ProductId") &&
                               Velm::JsonGetInt(p, "Coins").value_or(-1) >= 0;
                    });
         }},
    };
    schema.write = [](const Velm::Json& record) { return PlayerData::FromJson(record).ToJsonText(); };
    // GetTotalCoin returns its cache while that is 0 or more, so without this reset it would keep
    // giving the old document's coins.
    schema.documentReplaced = [] { PlayerDataHandler::ResetCache(); };
    schema.snapshotApplied = [] {
        if (auto& handler = SnapshotAppliedHandler()) handler();
    };
    OrvexSDK::VeskProfile::InstallSchema(std::move(schema));
    cloudConnected = true;
}

void PlayerDataHost::SetSnapshotAppliedHandler(std::function<void()> handler) {
    SnapshotAppliedHandler() = std::move(handler);
}

// The pointer is not owned, so the profile must outlive its binding; null hands the choice back to
// the cloud profile.
void PlayerDataHost::BindProfile(Profile* profile) { boundProfile = profile; }

void PlayerDataHost::Backup(bool immediate) {
    if (auto& handler = BackupHandler()) handler(immediate);
}

void PlayerDataHost::SetBackupHandler(std::function<void(bool)> handler) { BackupHandler() = std::move(handler); }

}  // namespace Quillmoor
