/*
 * Gathers the app's screens into one table indexed by kind and switches between them. Awake
 * settles which manager stays, then fills the table through Adopt, either from templates or from
 * children already under the object. The typed accessors and OnShowView both read that table
 * through ScreenOf, so a kind that was never adopted comes back as null to either. Showing a
 * screen closes the current one first and records the new one last.
 */
#include "game/screens/ViewManager.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/screens/BaseViewController.h"
#include "game/screens/EndGameViewController.h"
#include "game/screens/HomeViewController.h"
#include "game/screens/IngameViewController.h"
#include "game/screens/LevelViewController.h"
#include "game/screens/LoadingViewController.h"
#include "game/ui/toast/ToastOverlay.h"

namespace Quillmoor {

ViewManager* ViewManager::Instance = nullptr;

namespace {
// Known accepts just these values, and ScreenOf indexes screens_ on the strength of that alone. A
// new kind must be added here, in Name and in the CreateScreens table, and its value must fit the
// nine slots.
constexpr ViewType kKinds[] = {ViewType::IAP_VIEW,     ViewType::HOME_VIEW,   ViewType::LEADERBOARD_VIEW,
                               ViewType::DAILY_REWARD_VIEW, ViewType::LOADING_VIEW, ViewType::INGAME_VIEW,
                               ViewType::ENDGAME_VIEW, ViewType::LEVEL_VIEW};

bool Known(ViewType v) {
    for (ViewType k : kKinds)
        if (k == v) return true;
    return false;
}

// The cast yields null both for an empty slot and for a screen of another class, so callers of the
// typed accessors must be ready for null.
template <typename T>
T* As(BaseViewController* screen) {
    return dynamic_cast<T*>(screen);
}
}  // namespace

std::string_view ViewManager::Name(ViewType viewType) {
    switch (viewType) {
        case ViewType::IAP_VIEW: return "IAP_VIEW";
        case ViewType::HOME_VIEW: return "HOME_VIEW";
        case ViewType::LEADERBOARD_VIEW: return "LEADERBOARD_VIEW";
        case ViewType::DAILY_REWARD_VIEW: return "DAILY_REWARD_VIEW";
        case ViewType::LOADING_VIEW: return "LOADING_VIEW";
        case ViewType::INGAME_VIEW: return "INGAME_VIEW";
        case ViewType::ENDGAME_VIEW: return "ENDGAME_VIEW";
        case ViewType::LEVEL_VIEW: return "LEVEL_VIEW";
    }
    return "unknown";
}

void ViewManager::Awake() {
    // discarded_ makes OnShowView return at once on the extra copy, so a caller still holding it
    // cannot switch screens.
    if (Instance && Instance != this) {
        // The copy that started first stays for the whole run; this one is inert from now on.
        discarded_ = true;
        gameObject().SetActive(false);
        Velm::GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    Velm::GameObject::DontDestroyOnLoad(gameObject());
    // Children already present are taken as the laid-out screens; in that case no template is
    // instantiated, the event system's included.
    if (gameObject().Children().empty())
        CreateScreens();
    else
        FindScreens();
}

void ViewManager::OnDestroy() {
    // The comparison keeps the end of a discarded copy from clearing the pointer to the manager
    // that stayed.
    if (Instance == this) Instance = nullptr;
}

void ViewManager::CreateScreens() {
    const std::pair<const Velm::Template*, ViewType> order[] = {
        {&iapViewTemplate, ViewType::IAP_VIEW},         {&homeViewTemplate, ViewType::HOME_VIEW},
        {&leaderboardViewTemplate, ViewType::LEADERBOARD_VIEW}, {&dailyRewardViewTemplate, ViewType::DAILY_REWARD_VIEW},
        {&loadingViewTemplate, ViewType::LOADING_VIEW}, {&ingameViewTemplate, ViewType::INGAME_VIEW},
        {&endGameViewTemplate, ViewType::ENDGAME_VIEW}, {&levelViewTemplate, ViewType::LEVEL_VIEW},
    };
    for (const auto& [screenTemplate, slot] : order) {
        // The slot stays null, which OnShowView later answers with an error and no change of
        // screen.
        if (!screenTemplate->Valid()) continue;
        Velm::GameObject& o = screenTemplate->Instantiate(&transform());
        o.SetName(screenTemplate->Name());
        auto* screen = o.GetComponent<BaseViewController>();
        if (!screen) {
            Velm::Log::Error("The template '" + screenTemplate->Name() + "' has no screen; it is not used");
            Velm::GameObject::DestroyImmediate(&o);
            continue;
        }
        // The slot comes from the table above, not from the screen's own ViewType(), which is what
        // FindScreens relies on.
        Adopt(*screen, slot);
    }
    if (eventSystemTemplate.Valid()) eventSystemTemplate.Instantiate(&transform());
}

void ViewManager::FindScreens() {
    std::vector<BaseViewController*> found;
    gameObject().GetComponentsInChildren(found, true);
    for (BaseViewController* screen : found) Adopt(*screen, screen->ViewType());
}

void ViewManager::Adopt(BaseViewController& screen, ViewType slot) {
    const auto index = static_cast<std::size_t>(slot);
    if (!Known(slot) || index >= screens_.size()) return;
    if (screens_[index]) {
        Velm::Log::Warning("Two screens for " + std::string(Name(slot)) + "; the first is kept");
        return;
    }
    screens_[index] = &screen;
    // OnClose runs here before the manager has ever called OnShow, so a screen's closing code must
    // cope with never having been shown.
    screen.OnClose();
}

BaseViewController* ViewManager::ScreenOf(ViewType viewType) const {
    if (!Known(viewType)) return nullptr;
    return screens_[static_cast<std::size_t>(viewType)];
}

// Inside this class the plain name means the accessor, so the screen class has to be written with
// its namespace.
HomeViewController* ViewManager::HomeViewController() const { return As<Quillmoor::HomeViewController>(ScreenOf(ViewType::HOME_VIEW)); }
LoadingViewController* ViewManager::LoadingViewController() const {
    return As<Quillmoor::LoadingViewController>(ScreenOf(ViewType::LOADING_VIEW));
}
IngameViewController* ViewManager::IngameViewController() const {
    return As<Quillmoor::IngameViewController>(ScreenOf(ViewType::INGAME_VIEW));
}
EndGameViewController* ViewManager::EndGameViewController() const {
    return As<Quillmoor::EndGameViewController>(ScreenOf(ViewType::ENDGAME_VIEW));
}
LevelViewController* ViewManager::LevelViewController() const {
    return As<Quillmoor::LevelViewController>(ScreenOf(ViewType::LEVEL_VIEW));
}

void ViewManager::OnShowView(ViewType viewType) {
    if (discarded_) return;
    BaseViewController* next = ScreenOf(viewType);
    if (!next) {
        // Closing the current screen for a kind that shows nothing would leave a blank app.
        Velm::Log::Error("No screen for view " + std::to_string(static_cast<int>(viewType)) + " (" + std::string(Name(viewType)) +
                         "); the current screen stays");
        return;
    }
    if (currentViewController_) {
        currentViewController_->OnClose();
        ToastOverlay::HideAll();
    }
    next->gameObject().SetActive(true);
    next->OnShow();
    // Recorded after OnShow returns: code running inside OnShow still reads the previous kind and
    // screen from the getters.
    activeViewType_ = viewType;
    currentViewController_ = next;
    Velm::Log::Info("view " + std::string(Name(viewType)) + " shown");
}

}  // namespace Quillmoor
