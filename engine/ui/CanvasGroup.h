#pragma once

#include "engine/core/Component.h"
#include "engine/core/VisibleChanges.h"

namespace Velm {
class GameObject;
}

namespace Velm::UI {

// Opacity and pointer behaviour of a whole subtree. Alphas multiply down the tree, and
// interactable and blocksRaycasts hold only when every group above says so, unless a group
// ignores its parents. A disabled group has no effect.
class CanvasGroup final : public Component {
public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) {
        ignoreParentGroups_ = on;
        VisibleChanges::Mark();
    }

    // The combined values of every enabled group on the object and above it.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject& object);
    // Folds this group into the effect inherited from above.
    Effect Apply(Effect inherited) const;

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace Velm::UI
