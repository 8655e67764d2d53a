#include "game/effects/EffectManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Quillmoor {

EffectManager* EffectManager::Instance = nullptr;

void EffectManager::Awake() {
    if (Instance && Instance != this) Velm::GameObject::DestroyImmediate(&Instance->gameObject());
    Instance = this;
}

void EffectManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void EffectManager::Play(EffectList& list, Velm::Vector3 pos) {
    if (!gameObject().ActiveInHierarchy()) return;
    Velm::GameObject* copy = nullptr;
    std::size_t index = 0;
    for (; index < list.copies.size(); ++index)
        if (!list.copies[index]->ActiveSelf()) {
            copy = list.copies[index];
            break;
        }
    if (copy) {
        // A copy hidden early by someone else may still have its old routine waiting; that one
        // must not hide the copy in the middle of its new play.
        StopSequence(list.plays[index]);
    } else {
        if (!list.effectTemplate.Valid()) return;
        copy = &list.effectTemplate.Instantiate(&transform());
        copy->transform().SetPosition(pos);
        copy->SetActive(false);
        list.copies.push_back(copy);
        list.plays.emplace_back();
    }
    copy->transform().SetPosition(pos);
    // Showing the copy starts its particles from the beginning.
    copy->SetActive(true);
    list.plays[index] = StartSequence(CRPlay(copy));
}

Velm::Sequence EffectManager::CRPlay(Velm::GameObject* copy) {
    co_await Velm::Wait::Seconds(EFFECT_LIFETIME);
    if (copy->transform().Parent() != &transform()) copy->transform().SetParent(&transform(), true);
    copy->SetActive(false);
}

}  // namespace Quillmoor
