#pragma once

#include <string>

#include "game/screens/BaseViewController.h"

namespace Velm::UI {
class Slider;
class Text;
}  // namespace Velm::UI

namespace Quillmoor {

// The loading screen: a progress bar and its percentage.
class LoadingViewController : public BaseViewController {
public:
    Velm::UI::Text* loadingPercentText = nullptr;
    Velm::UI::Slider* loadingSlider = nullptr;

    void OnShow() override;
    void OnClose() override;
    // amount from 0 to 1.
    void SetLoadingAmount(float amount);

    // amount × 100 rounded to two decimals (halves to even), without trailing zeros, and "%".
    static std::string PercentText(float amount);
};

}  // namespace Quillmoor
