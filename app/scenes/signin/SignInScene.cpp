#include "app/scenes/AppScenes.h"
#include "engine/core/GameObject.h"
#include "game/progress/HostSessionLink.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/session/VeskSdk.h"
#include "host/sim/SimHost.h"

namespace Quillmoor {
namespace {
// The coins of a new player, as the home scene's first record has them; the cloud profile tells
// an old record from a first run by them.
constexpr int kInitialCoins = 500;
}  // namespace

// The first scene: the host session signs the player in, binds the player's profile and enters
// the home scene. On the desktop the host is the stand-in one, unless the app installed its own.
void BuildSignInScene(Velm::Scene&) {
    EnsurePersistentObjects();
    HostSessionLink::Connect(kInitialCoins);
    if (!OrvexSDK::OrvexSdkVelm::HasBridgeFactory()) OrvexSDK::SimHost::Install({});
    if (OrvexSDK::VeskSdk::Instance()) return;  // the session of this run lives on
    auto& session = Velm::GameObject::Create("SignIn").AddComponent<OrvexSDK::VeskSdk>();
    session.enterScene = HOME_SCENE;
    // The stand-in host answers at once; holding the first frame for it keeps fixed-frame runs the
    // same run every time.
    session.holdFramesWhileStarting = true;
}

}  // namespace Quillmoor
