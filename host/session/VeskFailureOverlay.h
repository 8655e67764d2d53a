#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace OrvexSDK {

// "Game services could not start." with the buttons "Retry" and "Quit", over everything else:
// a panel from 10% of the screen's width and 40% of its height, 80% wide and 30% high.
class VeskFailureOverlay : public Velm::Component {
public:
    static constexpr const char* Message = "Game services could not start.";
    static constexpr float ButtonHeight = 64;

    // Builds the overlay below `parent`, hidden.
    static VeskFailureOverlay& Create(Velm::Transform& parent);

    Velm::Signal<>& OnRetry() { return retry_; }
    Velm::Signal<>& OnQuit() { return quit_; }
    void Show(bool shown);
    bool Shown() const;

private:
    Velm::Signal<> retry_;
    Velm::Signal<> quit_;
};

}  // namespace OrvexSDK
