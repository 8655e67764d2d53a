#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventHandlers.h"

namespace Velm {
class Sprite;
}

namespace Velm::UI {

class Graphic;

// The base of controls the pointer works: buttons, sliders, text fields. It is interactable when
// its own flag and every canvas group above allow it, and shows that state (normal, pressed,
// disabled) on its target graphic, as a colour tint or by swapping the picture. Pressed shows
// while the press that began on it is held over it.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color pressedColor{0.784f, 0.784f, 0.784f, 1};
        Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
        float colorMultiplier = 1;
    };
    struct SpriteState {
        std::shared_ptr<Sprite> pressedSprite;
        std::shared_ptr<Sprite> disabledSprite;
    };
    enum class State { Normal, Pressed, Disabled };

    ~Selectable() override;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // The own flag and every canvas group above.
    bool IsInteractable() const;

    // The graphic that shows the state; by default the graphic on the same object. It must live
    // as long as this control.
    Graphic* TargetGraphic();
    void SetTargetGraphic(Graphic* graphic);
    Transition GetTransition() const { return transition_; }
    void SetTransition(Transition t) { transition_ = t; }
    const ColorBlock& Colors() const { return colors_; }
    void SetColors(const ColorBlock& colors) { colors_ = colors; }
    const SpriteState& Sprites() const { return sprites_; }
    void SetSprites(SpriteState sprites) { sprites_ = std::move(sprites); }

    State CurrentState() const { return state_; }
    bool IsPressed() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect() override {}
    void OnDeselect() override {}

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // Brings the look in line with the state.
    void RefreshState();

private:
    void ApplyLook(State state);

    bool interactable_ = true;
    Graphic* target_ = nullptr;
    bool targetSearched_ = false;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_{};
    SpriteState sprites_{};
    State state_ = State::Normal;
    bool applied_ = false;
    bool pointerDown_ = false;
};

}  // namespace Velm::UI
