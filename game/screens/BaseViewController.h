#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/common/ViewType.h"

namespace Velm::UI {
class CanvasGroup;
class RectTransform;
}  // namespace Velm::UI

namespace Quillmoor {

// The base of every full-screen screen: the show and close hooks the screen manager calls, the
// timed slide, scale and fade animations the screens use, and the delayed scene change through
// "Loading". The animations run as sequences on the screen, so hiding the screen cuts them off
// (and their callbacks never run).
class BaseViewController : public Velm::Component {
public:
    using Callback = std::function<void()>;

    // Margin kept inside the device's safe area, in layout units.
    static constexpr float SafeAreaPadding = 24;

    // Editor-supplied; switching screens does not consult it.
    Quillmoor::ViewType viewType = Quillmoor::ViewType::HOME_VIEW;
    // The frame the screen's edge bars sit in, kept inside the device's safe area less
    // safeAreaPadding on every side; without one the screen lays itself out.
    Velm::UI::RectTransform* safeAreaTrans = nullptr;
    float safeAreaPadding = 0;
    Quillmoor::ViewType ViewType() const { return viewType; }

    virtual void OnShow() {}
    virtual void OnClose() {}
    // Escape or the back button while the screen is on show: close an open panel or go back a
    // screen. False when the screen has nowhere to go back to.
    virtual bool OnBackKey() { return false; }

    // Slides the panel's anchored position from startPos to endPos. A panel that already rests at
    // endPos (rounded to whole units) is left there and the callback runs at once.
    Velm::SequenceHandle MoveRectTransform(Velm::UI::RectTransform* rect, Velm::Vector2 startPos, Velm::Vector2 endPos,
                                           float movingTime, Callback callback = {});
    // Scales the panel from startScale to endScale (the third component stays 0).
    Velm::SequenceHandle ScaleRectTransform(Velm::UI::RectTransform* rect, Velm::Vector2 startScale, Velm::Vector2 endScale,
                                            float scalingTime, Callback callback = {});
    // Waits `delay` seconds (at least one frame), then fades the group from 0 to 1.
    Velm::SequenceHandle FadeInCanvasGroup(Velm::UI::CanvasGroup* group, float fadingTime, float delay, Callback callback = {});
    Velm::SequenceHandle FadeOutCanvasGroup(Velm::UI::CanvasGroup* group, float fadingTime, Callback callback = {});
    // After `delay` seconds, loads sceneName through the "Loading" scene. Only one change waits at
    // a time: a second request while one is pending is ignored.
    void LoadScene(const std::string& sceneName, float delay);
    static bool SceneChangePending();

    // The device safe area as a rectangle in the panel's own layout coordinates.
    static Velm::Rect GetSafeAreaInView(Velm::UI::RectTransform& view);

    // The screen rectangle and safe area a screen was last laid out for; cleared, the next fit
    // lays out again.
    struct SafeAreaFit {
        Velm::Rect view;
        Velm::Rect safe;
    };
    // Stretches `frame` over `view` less the safe area's insets and `padding` on every side, when
    // the screen rectangle or the safe area differs from `last`; true when it did.
    static bool FitToSafeArea(Velm::UI::RectTransform& view, Velm::UI::RectTransform& frame, float padding, SafeAreaFit& last);

    // The button sound, played first by almost every button handler.
    static void PlayButtonSound();

    // The screens' curve: 1 - (p - 1)^4 of the progress p, clamped to 0..1 first.
    static float EaseOutQuart(float progress);

protected:
    // Fit the safe area frame when the screen is switched on and whenever the screen rectangle or
    // the safe area changes (a new window size, a rotated phone). A screen that overrides either
    // calls these.
    void OnEnable() override;
    void LateUpdate() override;
    // Runs after the frame was fitted again, for screens that lay out more around it.
    virtual void OnSafeAreaFitted() {}

private:
    void CheckSafeArea();
    Velm::Sequence CRLoadScene(std::string sceneName, float delay);

    SafeAreaFit safeAreaFit_{};
};

}  // namespace Quillmoor
