#pragma once

#include <array>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/common/ViewType.h"

namespace Quillmoor {

class BaseViewController;
class EndGameViewController;
class HomeViewController;
class IngameViewController;
class LevelViewController;
class LoadingViewController;

// The app's screens: made once, when the first manager starts, kept for the whole run, and shown
// one at a time. The manager's object survives scene loads; a second manager met in a later scene
// discards itself. The screens are laid out under the manager's object, which is the canvas.
class ViewManager : public Velm::Component {
public:
    static ViewManager* Instance;

    // Editor-supplied templates, one per screen, and the user-interface input dispatcher. A
    // template left empty makes no screen; showing that screen is refused.
    Velm::Template iapViewTemplate;
    Velm::Template homeViewTemplate;
    Velm::Template leaderboardViewTemplate;
    Velm::Template dailyRewardViewTemplate;
    Velm::Template loadingViewTemplate;
    Velm::Template ingameViewTemplate;
    Velm::Template endGameViewTemplate;
    Velm::Template levelViewTemplate;
    Velm::Template eventSystemTemplate;

    // The screens made; other screens are reached through ScreenOf until their class exists.
    Quillmoor::HomeViewController* HomeViewController() const;
    Quillmoor::LoadingViewController* LoadingViewController() const;
    Quillmoor::IngameViewController* IngameViewController() const;
    Quillmoor::EndGameViewController* EndGameViewController() const;
    Quillmoor::LevelViewController* LevelViewController() const;

    Quillmoor::ViewType ActiveViewType() const { return activeViewType_; }
    BaseViewController* CurrentViewController() const { return currentViewController_; }
    // The screen of a kind, or null when the kind is unknown or its screen was not made.
    BaseViewController* ScreenOf(Quillmoor::ViewType viewType) const;

    // Closes the current screen and shows the one asked for (the current one again restarts it).
    // A kind without a screen is logged and changes nothing.
    void OnShowView(Quillmoor::ViewType viewType);

    static std::string_view Name(Quillmoor::ViewType viewType);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CreateScreens();
    // Takes the screens that already sit under the manager's object.
    void FindScreens();
    void Adopt(BaseViewController& screen, Quillmoor::ViewType slot);

    // Indexed by the kind's value (6 stays empty).
    std::array<BaseViewController*, 9> screens_{};
    Quillmoor::ViewType activeViewType_ = Quillmoor::ViewType::HOME_VIEW;
    BaseViewController* currentViewController_ = nullptr;
    bool discarded_ = false;
};

}  // namespace Quillmoor
