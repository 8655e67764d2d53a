/*
 * Shows short effects by reusing hidden copies, with one EffectList for each kind. Each public
 * call passes its list and a position to Play, which shows a copy and starts CRPlay to hide it
 * again after the lifetime. Hiding is what frees a copy, so the active flag is the only record of
 * which copies are in use.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/effects/EffectList.h"

namespace Quillmoor {

// Plays the board's one-shot effects at a world position. A copy is free again 2 seconds after
// it started, whatever its own length, and is reused before a new one is made.
class EffectManager : public Velm::Component {
public:
    static constexpr float EFFECT_LIFETIME = 2.0f;
    // Set in Awake, which destroys the object of any earlier instance, and cleared in OnDestroy
    // only if it still points to the one being destroyed.
    static EffectManager* Instance;

    EffectList listHammerEffect;
    EffectList listFoodDisableEffect;
    EffectList listFoodMergeEffect;
    EffectList listFoodSelectedEffect;
    EffectList listFoodSpawnEffect;
    EffectList listQuestCompletedEffect;
    EffectList listFrozenBreakEffect;
    EffectList listBombExplodeEffect;
    EffectList listDecayDisableEffect;
    EffectList listBombDisableEffect;
    EffectList listRainbowUpdatedEffect;

    void CreateHammerEffect(Velm::Vector3 pos) { Play(listHammerEffect, pos); }
    void CreateFoodDisableEffect(Velm::Vector3 pos) { Play(listFoodDisableEffect, pos); }
    void CreateFoodMergeEffect(Velm::Vector3 pos) { Play(listFoodMergeEffect, pos); }
    void CreateFoodSelectedEffect(Velm::Vector3 pos) { Play(listFoodSelectedEffect, pos); }
    void CreateFoodSpawnEffect(Velm::Vector3 pos) { Play(listFoodSpawnEffect, pos); }
    void CreateQuestCompletedEffect(Velm::Vector3 pos) { Play(listQuestCompletedEffect, pos); }
    void CreateIceBreakEffect(Velm::Vector3 pos) { Play(listFrozenBreakEffect, pos); }
    void CreateBombExplodeEffect(Velm::Vector3 pos) { Play(listBombExplodeEffect, pos); }
    void CreateDecayDisableEffect(Velm::Vector3 pos) { Play(listDecayDisableEffect, pos); }
    void CreateBombDisableEffect(Velm::Vector3 pos) { Play(listBombDisableEffect, pos); }
    void CreateRainbowUpdatedEffect(Velm::Vector3 pos) { Play(listRainbowUpdatedEffect, pos); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Does nothing while this object is inactive, or when no copy is free and the list has no
    // valid template. `copies` and `plays` must stay the same length, because one index serves
    // both.
    void Play(EffectList& list, Velm::Vector3 pos);
    Velm::Sequence CRPlay(Velm::GameObject* copy);
};

}  // namespace Quillmoor
