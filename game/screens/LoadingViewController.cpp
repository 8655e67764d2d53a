/*
 * Shows loading progress on a slider and as a percentage text; both widgets are optional, and
 * opening or closing the screen empties the slider.
 */
#include "game/screens/LoadingViewController.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Quillmoor {

void LoadingViewController::OnShow() {
    if (loadingSlider) loadingSlider->SetValue(0);
}

void LoadingViewController::OnClose() {
    if (loadingSlider) loadingSlider->SetValue(0);
    gameObject().SetActive(false);
}

void LoadingViewController::SetLoadingAmount(float amount) {
    if (loadingSlider) loadingSlider->SetValue(amount);
    if (loadingPercentText) loadingPercentText->SetText(PercentText(amount));
}

std::string LoadingViewController::PercentText(float amount) {
    const float percent = amount * 100.0f;
    // Rounded here, before formatting: 0.125 gives 12.5, printed as "12.50" and trimmed to
    // "12.5%".
    const double rounded = std::nearbyint(static_cast<double>(percent) * 100.0) / 100.0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
    std::string text = buffer;
    // A plain decimal: 50 and 12.5, not 50.00 and 12.50.
    while (!text.empty() && text.back() == '0') text.pop_back();
    // The point shields the whole part from the zero trimming: "50.00" becomes "50." and then
    // "50".
    if (!text.empty() && text.back() == '.') text.pop_back();
    // A tiny negative amount such as -0.00001 rounds to negative zero.
    if (text == "-0") text = "0";
    return text + "%";
}

}  // namespace Quillmoor
