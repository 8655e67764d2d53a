/*
 * Gives screens their shared animations, delayed scene changes, button sound and safe area layout.
 * The animation methods start ViewAnimations sequences on the screen itself, while the pending
 * scene change is held once for all screens, so a request from one blocks the others. The safe
 * area is checked on enabling and in each LateUpdate, but the frame is laid out again only when
 * the measured rectangles differ from the remembered ones.
 */
#include "game/screens/BaseViewController.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "game/audio/SoundManager.h"
#include "game/screens/LoadingManager.h"
#include "game/screens/ViewAnimations.h"
#include "game/screens/ServicesManager.h"

namespace Quillmoor {

namespace {
// The one delayed scene change that may be waiting; it ends with the sequence that runs it.
Velm::SequenceHandle pendingSceneChange;

}  // namespace

float BaseViewController::EaseOutQuart(float progress) { return ViewAnimations::EaseOutQuart(progress); }

Velm::SequenceHandle BaseViewController::MoveRectTransform(Velm::UI::RectTransform* rect, Velm::Vector2 startPos,
                                                           Velm::Vector2 endPos, float movingTime, Callback callback) {
    return StartSequence(ViewAnimations::Move(rect, startPos, endPos, movingTime, std::move(callback)));
}

Velm::SequenceHandle BaseViewController::ScaleRectTransform(Velm::UI::RectTransform* rect, Velm::Vector2 startScale,
                                                            Velm::Vector2 endScale, float scalingTime, Callback callback) {
    return StartSequence(ViewAnimations::Scale(rect, startScale, endScale, scalingTime, std::move(callback)));
}

Velm::SequenceHandle BaseViewController::FadeInCanvasGroup(Velm::UI::CanvasGroup* group, float fadingTime, float delay,
                                                           Callback callback) {
    return StartSequence(ViewAnimations::FadeIn(group, fadingTime, delay, std::move(callback)));
}

Velm::SequenceHandle BaseViewController::FadeOutCanvasGroup(Velm::UI::CanvasGroup* group, float fadingTime, Callback callback) {
    return StartSequence(ViewAnimations::FadeOut(group, fadingTime, std::move(callback)));
}

// The handle is not cleared when its sequence ends, so the engine is asked whether it still runs.
// HasCurrent comes first because Current needs an engine.
bool BaseViewController::SceneChangePending() {
    return pendingSceneChange.Valid() && Velm::Engine::HasCurrent() &&
           Velm::Engine::Current().IsSequenceRunning(pendingSceneChange.id);
}

void BaseViewController::LoadScene(const std::string& sceneName, float delay) {
    // A double tap on a button must not load twice.
    if (SceneChangePending()) {
        Velm::Log::Warning("A scene change is already on its way; '" + sceneName + "' is not loaded");
        return;
    }
    pendingSceneChange = {};
    pendingSceneChange = StartSequence(CRLoadScene(sceneName, delay));
}

// sceneName is taken by value so the sequence owns its copy; a reference could dangle by the time
// the delay is over.
Velm::Sequence BaseViewController::CRLoadScene(std::string sceneName, float delay) {
    co_await Velm::Wait::Seconds(delay);
    // The target is stored before the loading scene is requested, so it is in place when that
    // scene starts.
    LoadingManager::targetScene = sceneName;
    Velm::Engine::Current().Scenes().LoadScene(LoadingManager::LOADING_SCENE);
}

void BaseViewController::PlayButtonSound() {
    SoundManager* sound = ServicesManager::Instance && ServicesManager::Instance->SoundManager() ? ServicesManager::Instance->SoundManager()
                                                                                                 : SoundManager::Instance;
    if (sound) sound->PlaySound(sound->Button());
}

// Scales screen units to the view's layout units, edge by edge. With a view from y -960 and 1920
// high, a screen 2400 high and a safe area from 100 to 2300, the result runs from -880 to 880.
Velm::Rect BaseViewController::GetSafeAreaInView(Velm::UI::RectTransform& view) {
    const Velm::Rect r = view.GetRect();
    const Velm::Vector2 screen = Velm::Screen::Size();
    const Velm::Rect s = Velm::UI::SafeArea::Get(screen);
    // Without a usable screen or safe area size the whole view counts as safe, which also avoids
    // dividing by zero.
    if (!(screen.x > 0 && screen.y > 0 && s.width > 0 && s.height > 0)) return r;
    const float x = r.x + r.width * s.x / screen.x;
    const float y = r.y + r.height * s.y / screen.y;
    const float xMax = r.x + r.width * s.XMax() / screen.x;
    const float yMax = r.y + r.height * s.YMax() / screen.y;
    return {x, y, xMax - x, yMax - y};
}

bool BaseViewController::FitToSafeArea(Velm::UI::RectTransform& view, Velm::UI::RectTransform& frame, float padding,
                                       SafeAreaFit& last) {
    const Velm::Rect r = view.GetRect();
    const Velm::Rect s = GetSafeAreaInView(view);
    if (r == last.view && s == last.safe) return false;
    last = {r, s};
    // With the anchors at the view's corners, the offsets are distances from those corners:
    // positive at the minimum, negative at the maximum. An 80 unit inset at top and bottom with
    // padding 24 gives 104 and -104.
    frame.SetAnchors({0, 0}, {1, 1});
    frame.SetOffsetMin({s.x - r.x + padding, s.y - r.y + padding});
    frame.SetOffsetMax({s.XMax() - r.XMax() - padding, s.YMax() - r.YMax() - padding});
    return true;
}

void BaseViewController::OnEnable() {
    // Forgetting the last fit makes a screen that is switched on lay out again even if nothing
    // changed while it was hidden.
    safeAreaFit_ = {};
    CheckSafeArea();
}

void BaseViewController::LateUpdate() { CheckSafeArea(); }

void BaseViewController::CheckSafeArea() {
    if (!safeAreaTrans) return;
    Velm::UI::RectTransform* view = Velm::UI::RectTransform::Of(gameObject());
    if (!view) return;
    if (FitToSafeArea(*view, *safeAreaTrans, safeAreaPadding, safeAreaFit_)) OnSafeAreaFitted();
}

}  // namespace Quillmoor
