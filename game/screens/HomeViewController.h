#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Sequence.h"
#include "game/screens/CoinTextFollower.h"
#include "game/screens/BaseViewController.h"

namespace Velm {
class Sprite;
}

namespace Velm::UI {
class Image;
class RectTransform;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

class SettingPanelController;

// The home screen: the game's title, the player's level and coins, two customers that blink and
// wave now and then, and the buttons to play, to open the shop, the daily reward and the settings.
class HomeViewController : public BaseViewController {
public:
    using Frames = std::vector<std::shared_ptr<Velm::Sprite>>;

    Velm::UI::RectTransform* topPanelTrans = nullptr;
    Velm::UI::RectTransform* bottomPanelTrans = nullptr;
    Velm::UI::RectTransform* gameNameTrans = nullptr;
    Velm::UI::RectTransform* playButtonTrans = nullptr;
    Velm::UI::Image* leftCustomer = nullptr;
    Velm::UI::Image* rightCustomer = nullptr;
    Velm::UI::Text* currentLevelText = nullptr;
    Velm::UI::Text* totalCoinsText = nullptr;
    SettingPanelController* settingPanel = nullptr;
    Frames leftCustomerAnims;
    Frames rightCustomerAnims;
    Velm::UI::RectTransform* shopButtonTrans = nullptr;
    Velm::UI::RectTransform* settingButtonTrans = nullptr;
    Velm::UI::RectTransform* dailyRewardButtonTrans = nullptr;
    // Where Play goes (editor-supplied): the level map.
    std::string playScene = "Level";

    void OnShow() override;
    void OnClose() override;
    // Escape closes the settings panel when it is open.
    bool OnBackKey() override;
    void OnClickPlayButton();
    void OnClickShopButton();
    void OnClickSettingButton();
    void OnClickDailyRewardButton();

    // One customer's blinking: a pause of 0.7 to 1.2 s, then the frames forwards and back again,
    // a pause of 1 to 5 s and again, while the screen is on show.
    Velm::Sequence CRCustomerAnimation(Velm::UI::Image* customer, const Frames* frames);

private:
    CoinTextFollower coins_;
};

}  // namespace Quillmoor
