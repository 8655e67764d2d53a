/*
 * Declares the booster shop panel, whose stored button, quantity and total price are set together
 * by OnShow and then changed by the click handlers.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm::UI {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class BoostButtonController;

// The buy panel: boosters of one kind bought with coins, one or more at a time, when none is left.
class BoostPanelController : public Velm::Component {
public:
    Velm::UI::RectTransform* mainPanelTrans = nullptr;
    Velm::UI::Button* purchaseButton = nullptr;
    Velm::UI::Button* plusButton = nullptr;
    Velm::UI::Button* minusButton = nullptr;
    bool showCoinCostEffect = false;
    Velm::UI::RectTransform* buttonTarget = nullptr;
    Velm::UI::Image* boostIcon = nullptr;
    Velm::UI::Text* priceText = nullptr;
    Velm::UI::Text* amountText = nullptr;

    void OnShow(BoostButtonController* button);
    void OnClickPlusButton();
    void OnClickMinusButton();
    void OnClickPurchaseButton();
    void OnClickCloseButton();

    int BoostAmount() const { return boostAmount_; }
    int CurrentPrice() const { return currentPrice_; }
    BoostButtonController* ClickedButton() const { return clickedButton_; }

private:
    int UnitPrice() const;
    void ShowPriceAndAmount();

    // Borrowed, not owned: every price change and the purchase itself read it, so the button has
    // to outlive the panel's use of it.
    BoostButtonController* clickedButton_ = nullptr;
    // Stays at 1 or above, since the minus handler stops there.
    int boostAmount_ = 1;
    // The total for boostAmount_ units, not the price of one.
    int currentPrice_ = 0;
};

}  // namespace Quillmoor
