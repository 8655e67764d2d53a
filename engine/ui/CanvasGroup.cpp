/*
 * Combines canvas groups into one effect by two routes: Apply folds one group into a value handed
 * down from above, while EffectOn walks up from an object. Apply does not test whether its group
 * is enabled; EffectOn skips disabled ones.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/VisibleChanges.h"
#include "engine/ui/RectTransform.h"

namespace Velm::UI {

void CanvasGroup::SetAlpha(float alpha) {
    alpha = Mathf::Clamp01(alpha);
    if (alpha == alpha_) return;
    alpha_ = alpha;
    VisibleChanges::Mark();
}

CanvasGroup::Effect CanvasGroup::Apply(Effect inherited) const {
    if (ignoreParentGroups_) return {alpha_, interactable_, blocksRaycasts_};
    return {inherited.alpha * alpha_, inherited.interactable && interactable_, inherited.blocksRaycasts && blocksRaycasts_};
}

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& object) {
    // Collected bottom-up: the nearest group that ignores its parents ends the walk.
    Effect e;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        const CanvasGroup* g = nullptr;
        if (RectTransform* rt = RectTransform::Of(*o))
            g = rt->GetParts().group;
        else
            g = o->GetComponent<CanvasGroup>();
        if (!g || !g->Enabled()) continue;
        e.alpha *= g->alpha_;
        e.interactable = e.interactable && g->interactable_;
        e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts_;
        // Tested after folding, so the ignoring group's own values still count: alpha 0.5 under
        // such a group at 0.5 gives 0.25, whatever lies above.
        if (g->ignoreParentGroups_) break;
    }
    return e;
}

}  // namespace Velm::UI
