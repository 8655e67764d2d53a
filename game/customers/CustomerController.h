#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"
#include "game/rules/CustomerData.h"
#include "game/rules/CustomerSex.h"
#include "game/rules/FoodType.h"

namespace Velm {
class Sprite;
class SpriteRenderer;
class TextMesh;
class Transform;
}  // namespace Velm

namespace Quillmoor {

class CustomerManager;
class FoodItemController;

// One customer at the counter: its order entries, its countdown, its look, and its walks in and
// out. Taken from the pool by the customer manager; deactivated again when it has walked off.
class CustomerController : public Velm::Component {
public:
    using SpriteSet = std::vector<std::shared_ptr<Velm::Sprite>>;

    // Set by the template.
    Velm::TextMesh* timeText = nullptr;
    Velm::Transform* foodItemPanel = nullptr;
    float moveDuration = 0.5f;
    Velm::SpriteRenderer* customerSpriteRenderer = nullptr;
    float idleAnimationSpeed = 0.02f;
    float wavingAnimationSpeed = 0.02f;
    SpriteSet idleSet1, wavingSet1;
    SpriteSet idleSet2, wavingSet2;
    SpriteSet idleSet3, wavingSet3;
    SpriteSet idleSet4, wavingSet4;
    SpriteSet idleSet5, wavingSet5;
    SpriteSet idleSet6, wavingSet6;
    // Distance between the centres of neighbouring order entries inside foodItemPanel.
    float foodItemSpacing = 0.9f;

    // The manager that placed this customer; set before OnInit.
    CustomerManager* customerManager = nullptr;

    void OnInit(const CustomerData& customerData);
    // Walks from where the customer stands to its serving position.
    void Enter(Velm::Vector3 position);
    // One unit of a food has been served to this customer.
    void OnFoodCleared(FoodType foodType);
    bool NeedsFoodType(FoodType foodType) const;
    Velm::Vector3 GetFoodItemPosition(FoodType foodType) const;
    // Units received over units ordered, over all entries (0 / 0 for an empty order: not a number).
    float CheckQuestProgress() const;
    FoodType GetFirstNeededFoodType() const;
    // Pays, celebrates and starts the waving that ends in the walk off.
    void PlayQuestCompletion();
    void SelectRandomAnimationSet();

    Velm::Sequence CRPlayIdleAnimation();
    Velm::Sequence CRPlayWavingAnimation();
    Velm::Sequence CountdownTimer();
    Velm::Sequence CRMoveCustomer(Velm::Vector3 targtePos, std::function<void()> callback);

    const CustomerData* Data() const { return data; }
    const std::vector<FoodItemController*>& ListFoodItem() const { return listFoodItem; }
    const SpriteSet* IdleSprites() const { return idleSprites; }
    const SpriteSet* WavingSprites() const { return wavingSprites; }
    CustomerSex GetCustomerSex() const { return customerSex; }
    float RemainingTime() const { return remainingTime; }
    bool IsQuestCompleted() const { return isQuestCompleted; }
    bool IsEntering() const { return isEntering; }
    // The look picked for this customer, 0 to 5.
    int LookIndex() const { return lookIndex; }

protected:
    void OnDisable() override;

private:
    void StopAnimation();
    void ShowFrame(const std::shared_ptr<Velm::Sprite>& frame);
    // Lines the order entries up side by side, centred in the panel.
    void LayoutFoodItems();
    // After the walk off: the entries and the customer go back to their pools.
    void ReturnToPool();
    void ReturnEntries();

    const CustomerData* data = nullptr;
    std::vector<FoodItemController*> listFoodItem;
    Velm::SequenceHandle animationHandle;
    const SpriteSet* idleSprites = nullptr;
    const SpriteSet* wavingSprites = nullptr;
    CustomerSex customerSex = CustomerSex::Male;
    float remainingTime = 0;
    bool isQuestCompleted = false;
    bool isEntering = false;
    int lookIndex = 0;
};

}  // namespace Quillmoor
