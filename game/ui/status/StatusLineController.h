#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Velm {
class TextMesh;
}

namespace Quillmoor {

class IngameManager;

// One plain line of text over the game scene: the level and the time left while it is played,
// and the result once it has ended. A click (a press and its release, both after the end) then
// starts the next play by loading the game scene again; after a win the player's record already
// names the next level. It stands in until the in-game and end-of-level screens exist.
class StatusLineController : public Velm::Component {
public:
    static constexpr const char* NEXT_SCENE = "Ingame";

    Velm::TextMesh* statusText = nullptr;

    // The text for the session as it stands now; `played` tells whether play has begun (before
    // that, the session's state reads as ended too). A failed save of the player's progress is
    // added to it while it lasts.
    static std::string StatusFor(const IngameManager& session, bool played);
    // Whether the level has ended, so that a click starts the next play.
    bool WaitingForClick() const { return ended_; }

protected:
    void Update() override;

private:
    static std::string StatusOfPlay(const IngameManager& session, bool played);

    bool played_ = false;
    bool ended_ = false;
    bool pressedAfterEnd_ = false;
    bool loading_ = false;
    std::string shown_;
    struct ShownState {
        int level = -1, state = -1;
        bool played = false;
        int secondsLeft = -1, stars = -1;
        bool error = false;
        bool saveFailed = false;
        bool operator==(const ShownState&) const = default;
    };
    ShownState lastShown_;
};

// Adds the status line to the scene: a text object at `position` (world units) that draws in
// front of everything at `sortingLayer`.
StatusLineController& BuildStatusLine(Velm::Vector3 position = {0, 4.35f, 0}, int sortingLayer = 20);

}  // namespace Quillmoor
