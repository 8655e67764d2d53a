#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace Velm::UI {
class RectTransform;
}

namespace Quillmoor {

class BasketItemController;

// The basket chooser: one item per food the level offers; the one tapped drops on the board.
class BasketPanelController : public Velm::Component {
public:
    Velm::UI::RectTransform* mainPanelTrans = nullptr;
    Velm::UI::RectTransform* contentTrans = nullptr;
    Velm::Template itemTemplate;

    Velm::UI::RectTransform* MainPanel() const { return mainPanelTrans; }
    const std::vector<BasketItemController*>& Items() const { return listBasketItem_; }

    void OnShow();
    void OnClose();
    void OnClickCloseButton();
    // The first pooled item not in use, or a new one.
    BasketItemController* GetBasketItemController();

private:
    std::vector<BasketItemController*> listBasketItem_;
};

}  // namespace Quillmoor
