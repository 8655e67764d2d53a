/*
 * Runs one customer's visit as sequences on its object. OnInit fills it with pooled food entries,
 * a random look and a patience countdown, and Enter walks it in. OnFoodCleared books served food;
 * once all entries are complete, PlayQuestCompletion emits the reward and starts the waving, which
 * leads to the walk out and the return to the pool. isQuestCompleted ends the countdown and blocks
 * further servings, and isEntering holds the completion back until the walk in is over. If
 * patience runs out first, the session's game over is called.
 */
#include "game/customers/CustomerController.h"

#include <charconv>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/customers/CustomerManager.h"
#include "game/customers/FoodItemController.h"
#include "game/audio/SoundManager.h"
#include "game/effects/EffectManager.h"
#include "game/pools/PoolManager.h"
#include "game/rules/IngameManager.h"

namespace Quillmoor {
namespace {

// The shortest text that reads back as the same float ("60", "45.5").
std::string DefaultText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return result.ec == std::errc{} ? std::string(text, result.ptr) : std::to_string(value);
}

bool SessionPlaying() {
    const IngameManager* session = IngameManager::Instance;
    return session && session->IngameState == IngameState::Ingame_Playing;
}

// The customers' patience runs only while the level's clocks do.
bool ClocksRunning() {
    const IngameManager* session = IngameManager::Instance;
    return session && session->ClocksRunning();
}

bool Empty(const CustomerController::SpriteSet* set) { return !set || set->empty(); }

// Takes the getter rather than the clip, so the clip is looked up only when a sound manager
// exists.
void Play(const SoundManager::Clip& (SoundManager::*clip)() const) {
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound((sound->*clip)());
}

}  // namespace

void CustomerController::OnInit(const CustomerData& customerData) {
    if (!listFoodItem.empty()) ReturnEntries();  // a customer reused without its walk off
    // Only the address is kept, and PlayQuestCompletion reads the reward through it later, so the
    // data must outlive the visit.
    data = &customerData;
    remainingTime = customerData.timeLimit;
    if (timeText) timeText->SetText(DefaultText(remainingTime));
    isQuestCompleted = false;
    isEntering = false;

    for (const FoodRequirement& requirement : customerData.foodRequirements) {
        FoodItemController* item = PoolManager::Instance ? PoolManager::Instance->GetFoodItemControlller() : nullptr;
        // A requirement without an entry is left out, so listFoodItem holds no null and the loops
        // over it need no check.
        if (!item) continue;
        item->transform().SetParent(foodItemPanel);
        item->transform().SetLocalScale(1.0f);
        item->gameObject().SetActive(true);
        item->OnInit(requirement.requiredAmount, requirement.foodType);
        listFoodItem.push_back(item);
    }
    // Must follow the loop, because each position depends on the final number of entries.
    LayoutFoodItems();

    // Must come before the idle animation starts, which reads the sprite set chosen here.
    SelectRandomAnimationSet();
    StopAnimation();
    animationHandle = StartSequence(CRPlayIdleAnimation());
    StartSequence(CountdownTimer());
}

void CustomerController::SelectRandomAnimationSet() {
    struct Look {
        const SpriteSet* idle;
        const SpriteSet* waving;
        CustomerSex sex;
    };
    // Each row ties an idle set to its waving set and the sex that picks the voice, so one draw
    // keeps all three matched.
    const Look looks[6] = {
        {&idleSet1, &wavingSet1, CustomerSex::Female}, {&idleSet2, &wavingSet2, CustomerSex::Male},
        {&idleSet3, &wavingSet3, CustomerSex::Female}, {&idleSet4, &wavingSet4, CustomerSex::Male},
        {&idleSet5, &wavingSet5, CustomerSex::Male},   {&idleSet6, &wavingSet6, CustomerSex::Female},
    };
    lookIndex = Velm::Random::Range(0, 6);
    idleSprites = looks[lookIndex].idle;
    wavingSprites = looks[lookIndex].waving;
    customerSex = looks[lookIndex].sex;
}

// Food may be served during the walk. OnFoodCleared then only marks the quest as completed, and
// this callback plays the completion on arrival.
void CustomerController::Enter(Velm::Vector3 position) {
    isEntering = true;
    StartSequence(CRMoveCustomer(position, [this] {
        isEntering = false;
        if (isQuestCompleted) PlayQuestCompletion();
    }));
}

void CustomerController::OnFoodCleared(FoodType foodType) {
    // Further food after completion is ignored, so the quest is not completed, and its reward not
    // emitted, a second time.
    if (isQuestCompleted) return;
    for (FoodItemController* item : listFoodItem) {
        if (item->FoodType() == foodType && !item->IsCompleted()) {
            Play(&SoundManager::FoodServed);
            item->UpdateProgress();
            // One call serves one entry at most. When two entries want the same food, the earlier
            // one is filled first.
            break;
        }
    }
    for (const FoodItemController* item : listFoodItem)
        if (!item->IsCompleted()) return;
    isQuestCompleted = true;
    if (!isEntering) PlayQuestCompletion();
}

bool CustomerController::NeedsFoodType(FoodType foodType) const {
    if (isQuestCompleted) return false;
    for (const FoodItemController* item : listFoodItem)
        if (item->FoodType() == foodType && !item->IsCompleted()) return true;
    return false;
}

FoodType CustomerController::GetFirstNeededFoodType() const {
    if (isQuestCompleted) return FoodType::None;
    for (const FoodItemController* item : listFoodItem)
        if (!item->IsCompleted()) return item->FoodType();
    return FoodType::None;
}

Velm::Vector3 CustomerController::GetFoodItemPosition(FoodType foodType) const {
    for (const FoodItemController* item : listFoodItem)
        if (item->FoodType() == foodType && !item->IsCompleted()) return item->GetWorldPosition();
    // With no open entry for this food, the customer's own position stands in.
    return transform().Position();
}

// Weighs by amounts, not by entries: 2 of 2 and 0 of 6 give 2 / 8 = 0.25, not 0.5.
float CustomerController::CheckQuestProgress() const {
    int current = 0;
    int required = 0;
    for (const FoodItemController* item : listFoodItem) {
        current += item->CurrentAmount();
        required += item->RequiredFoodAmount();
    }
    return static_cast<float>(current) / static_cast<float>(required);
}

void CustomerController::PlayQuestCompletion() {
    const Velm::Vector3 position = transform().Position();
    // The reward flies to the coin display and is credited as it lands; it is the whole payout.
    if (IngameManager* session = IngameManager::Instance)
        session->coinEffectRequested.Emit(position, data ? data->questCompletionReward : 0);
    if (EffectManager* effects = EffectManager::Instance) effects->CreateQuestCompletedEffect(position);
    // The idle loop has no end of its own and would go on changing the sprite under the waving.
    StopAnimation();
    animationHandle = StartSequence(CRPlayWavingAnimation());
}

Velm::Sequence CustomerController::CRPlayIdleAnimation() {
    if (Empty(idleSprites) || !customerSpriteRenderer) co_return;
    const SpriteSet& frames = *idleSprites;
    const int n = static_cast<int>(frames.size());
    // Drawn once per start, so a customer keeps its own rhythm while others differ.
    const float pause = Velm::Random::Range(5.0f, 11.0f);
    for (;;) {
        for (int i = 0; i < n; ++i) {
            ShowFrame(frames[i]);
            co_await Velm::Wait::Seconds(idleAnimationSpeed);
        }
        // Plays the way back without the two end frames, so neither shows twice in a row. Four
        // frames run 0 1 2 3 2 1, then the pause, then 0 again. One or two frames skip this loop.
        for (int i = n - 2; i >= 1; --i) {
            ShowFrame(frames[i]);
            co_await Velm::Wait::Seconds(idleAnimationSpeed);
        }
        co_await Velm::Wait::Seconds(pause);
    }
}

Velm::Sequence CustomerController::CRPlayWavingAnimation() {
    if (Empty(wavingSprites) || !customerSpriteRenderer) co_return;
    if (SoundManager* sound = SoundManager::Instance) {
        const auto& voices = customerSex == CustomerSex::Male ? sound->MaleAudios() : sound->FemaleAudios();
        if (!voices.empty()) sound->PlaySound(voices[Velm::Random::Range(0, static_cast<int>(voices.size()))]);
    }
    const SpriteSet& frames = *wavingSprites;
    for (const auto& frame : frames) {
        ShowFrame(frame);
        co_await Velm::Wait::Seconds(wavingAnimationSpeed);
    }
    // Without a manager or an exit the target is the customer's own place: it stands there for
    // moveDuration and then returns to the pool.
    CustomerManager* manager = customerManager;
    const Velm::Vector3 exit = manager && manager->CustomerExit() ? manager->CustomerExit()->Position()
                                                                   : transform().Position();
    // The walk is a sequence of its own and is not kept in animationHandle, so StopAnimation does
    // not end it. The manager is told below without waiting for the walk to finish.
    StartSequence(CRMoveCustomer(exit, [this] { ReturnToPool(); }));
    Play(&SoundManager::QuestComplete);
    if (manager) manager->OnCustomerQuestCompleted(this);
}

Velm::Sequence CustomerController::CountdownTimer() {
    // The first pass skips the wait, so one frame's time is taken off and the text changes to
    // whole seconds even before the clocks run. Without a session the countdown never waits.
    for (bool first = true;; first = false) {
        if (!first) {
            // Stands still while the session is not being played (before the start, after the
            // end, paused).
            while (IngameManager::Instance && !ClocksRunning()) co_await Velm::Wait::NextFrame();
        }
        // Tested before the time, so a quest completed in the frame that used up the last patience
        // still counts and no game over follows.
        if (isQuestCompleted) co_return;
        if (remainingTime > 0) {
            remainingTime -= Velm::Time::DeltaTime();
            if (timeText) timeText->SetText(std::to_string(Velm::Mathf::RoundToInt(remainingTime)));
            co_await Velm::Wait::NextFrame();
            continue;
        }
        StopAnimation();  // the body freezes on its frame
        // SessionPlaying also proves that Instance is not null. In any other state the countdown
        // just ends.
        if (SessionPlaying()) IngameManager::Instance->HandleGameOver();
        co_return;
    }
}

// Moves in a straight line at even speed: with a moveDuration of 2, half a second covers a quarter
// of the way. The callback is held by value, so it lives as long as the sequence does.
Velm::Sequence CustomerController::CRMoveCustomer(Velm::Vector3 targtePos, std::function<void()> callback) {
    const Velm::Vector3 start = transform().Position();
    float elapsed = 0;
    while (elapsed < moveDuration) {
        elapsed += Velm::Time::DeltaTime();
        const float f = Velm::Mathf::Clamp01(elapsed / moveDuration);
        transform().SetPosition(start + (targtePos - start) * f);
        co_await Velm::Wait::NextFrame();
    }
    // Lands exactly on the target, also when moveDuration is 0 and the loop never runs. The
    // callback comes last because it may send the customer back to the pool.
    transform().SetPosition(targtePos);
    if (callback) callback();
}

void CustomerController::OnDisable() {
    StopAnimation();
}

void CustomerController::StopAnimation() {
    if (animationHandle.Valid()) StopSequence(animationHandle);
    // Cleared so that a later call does not try to stop the same sequence again.
    animationHandle = {};
}

void CustomerController::ShowFrame(const std::shared_ptr<Velm::Sprite>& frame) {
    customerSpriteRenderer->SetSprite(frame);
}

void CustomerController::LayoutFoodItems() {
    const float count = static_cast<float>(listFoodItem.size());
    for (std::size_t i = 0; i < listFoodItem.size(); ++i) {
        // Centres the row on the panel: with a spacing of 1.5, three entries stand at -1.5, 0 and
        // 1.5, and two at -0.75 and 0.75.
        const float x = (static_cast<float>(i) - (count - 1) * 0.5f) * foodItemSpacing;
        listFoodItem[i]->transform().SetLocalPosition({x, 0, 0});
    }
}

void CustomerController::ReturnEntries() {
    Velm::Transform* poolRoot = PoolManager::Instance ? &PoolManager::Instance->transform() : nullptr;
    for (FoodItemController* item : listFoodItem) {
        // Moves the entry out from under this customer, so it no longer follows the customer's
        // movement or active state. Without a pool manager it gets no parent.
        item->transform().SetParent(poolRoot);
        item->gameObject().SetActive(false);
    }
    // Emptied so that the next OnInit does not hand back entries that may by then serve another
    // customer.
    listFoodItem.clear();
}

void CustomerController::ReturnToPool() {
    // Done before the customer is switched off, so it goes back without entries and OnInit can
    // start with an empty list.
    ReturnEntries();
    gameObject().SetActive(false);
}

}  // namespace Quillmoor
