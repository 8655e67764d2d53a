#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "game/ui/toast/ToastQueuePolicy.h"

namespace Velm {
class Font;
}

namespace Quillmoor {

// How one toast looks, where it goes, how long it stays and how it meets other toasts. Sizes are
// layout units of the 1080 x 1920 reference; times are seconds of real time.
struct ToastOptions {
    static constexpr float MaxSafeWidthRatio = 0.8f;

    using MergeTextFunction = std::function<std::string(const std::string& oldText, const std::string& newText)>;

    // Starting font size; 0 or less means 1. Fitting may halve it.
    int FontSize = 40;
    // None: the overlay's default font.
    std::shared_ptr<Velm::Font> Font;
    Velm::Color BackgroundColor{0, 0, 0, 0.85f};
    Velm::Color TextColor{1, 1, 1, 1};
    // Space between the card's edge and the text.
    Velm::Vector2 Padding{30, 18};
    float CornerRadius = 18;
    // Clamped to 0.1..3 when used.
    float LineSpacing = 1;
    // Below 1 means 1.
    int MaxLines = 3;
    // Widest card as a share of the safe area's width, clamped to 0.05..MaxSafeWidthRatio.
    float MaxWidthRatio = 0.8f;
    // Wanted card centre as a share of the safe area, from its bottom-left corner.
    Velm::Vector2 Anchor{0.5f, 0.64f};
    Velm::Vector2 Offset{0, 0};
    float FadeIn = 0.15f;
    float HoldDuration = 1.25f;
    float FadeOut = 0.25f;
    // Toasts of one kind with the same non-empty key merge.
    std::string MergeKey;
    // How long after its last change a toast still takes merges; 0 or less: never.
    float MergeWindow = 0.65f;
    // How two text toasts merge; none: the new text replaces the old.
    MergeTextFunction MergeText;
    // Higher shows first and is evicted last.
    int Priority = 0;
    ToastQueuePolicy QueuePolicy = ToastQueuePolicy::Queue;
    // Skip the queue, the spacing and the fade-in, evicting visible toasts if needed.
    bool ShowImmediately = false;

    ToastOptions Copy() const { return *this; }
};

}  // namespace Quillmoor
