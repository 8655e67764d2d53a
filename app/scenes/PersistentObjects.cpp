/*
 * Builds the two groups of objects that the scenes share: a holder with the service managers below
 * it, and a canvas object that carries the screen manager. EnsurePersistentObjects is the way in
 * and skips a group whose manager already has an Instance. The services are created at once and
 * handed to the holder's fields, while the screens are handed over as templates.
 */
#include "app/scenes/AppScenes.h"
#include "app/services/ProgressServices.h"
#include "app/templates/screens/ScreenTemplates.h"
#include "app/templates/services/LeaderboardManagerTemplate.h"
#include "app/templates/sound/SoundManagerTemplate.h"
#include "app/templates/store/IAPManagerTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "game/screens/BackKeyController.h"
#include "game/screens/ServicesManager.h"
#include "game/screens/ViewManager.h"
#include "game/services/NotificationManager.h"
#include "game/services/ShareManager.h"

namespace Quillmoor {

namespace {
// The canvas keeps the reference height, as the world camera does, so that the in-game bars sit
// where the board leaves room at every window shape.
constexpr float kMatchHeight = 1;

void BuildServices() {
    auto& holder = Velm::GameObject::Create("ServicesManager");
    auto& services = holder.AddComponent<ServicesManager>();
    // A sound player of a scene started on its own is replaced by the holder's.
    if (SoundManager::Instance) Velm::GameObject::DestroyImmediate(&SoundManager::Instance->gameObject());
    services.soundManager = &AddSoundManager(Velm::GameObject::Create("SoundManager", &holder.transform()));
    services.leaderboardManager = &AddLeaderboardManager(Velm::GameObject::Create("LeaderboardManager", &holder.transform()));
    // This one call makes both the coin and the daily reward manager; the returned pointers fill
    // the holder's fields below.
    const ProgressManagers progress = AddProgressManagers(holder.transform());
    auto& share = Velm::GameObject::Create("ShareManager", &holder.transform()).AddComponent<ShareManager>();
    share.LoadSettings(ShareManager::DefaultSettingsFile());
    services.shareManager = &share;
    services.coinManager = progress.coins;
    services.dailyRewardManager = progress.rewards;
    services.iapManager = &AddIAPManager(Velm::GameObject::Create("IAPManager", &holder.transform()));
    services.notificationManager =
        &Velm::GameObject::Create("NotificationManager", &holder.transform()).AddComponent<NotificationManager>();
}

void BuildViews() {
    // The canvas, its scaler, the screen manager and the back key handling sit on one object, so
    // they live and end together.
    auto& o = Velm::GameObject::Create("ViewManager");
    o.AddComponent<Velm::UI::RectTransform>();
    o.AddComponent<Velm::UI::Canvas>();
    o.AddComponent<Velm::UI::CanvasScaler>().SetMatchWidthOrHeight(kMatchHeight);
    auto& views = o.AddComponent<ViewManager>();
    views.iapViewTemplate = IAPViewTemplate();
    o.AddComponent<BackKeyController>();
    // These fields receive templates, so assigning them creates no screen yet.
    views.homeViewTemplate = HomeViewTemplate();
    views.loadingViewTemplate = LoadingViewTemplate();
    views.ingameViewTemplate = IngameViewTemplate();
    views.leaderboardViewTemplate = LeaderboardViewTemplate();
    views.endGameViewTemplate = EndGameViewTemplate();
    views.levelViewTemplate = LevelViewTemplate();
    views.dailyRewardViewTemplate = DailyRewardViewTemplate();
    // The event system is built inline because it is a single component without settings.
    views.eventSystemTemplate = Velm::Template("EventSystem", [](Velm::GameObject& e) { e.AddComponent<Velm::UI::EventSystem>(); });
}
}  // namespace

// The two checks are separate: if one manager exists, just the other is built. A repeated call
// builds nothing only once the managers of the first call have set their Instance.
void EnsurePersistentObjects() {
    if (!ServicesManager::Instance) BuildServices();
    if (!ViewManager::Instance) BuildViews();
}

}  // namespace Quillmoor
