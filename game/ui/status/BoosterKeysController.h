#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/rules/PowerUpType.h"

namespace Velm {
class TextMesh;
}

namespace Quillmoor {

class BoosterManager;

// The boosters from the keyboard, until the in-game screen has its booster buttons: 1 to 5 choose
// swap, hammer, cooler, disruptor and basket (the same key again or Escape closes the prompt); with
// the basket's chooser open, the next key picks a food, 1 to 9 in the level's order, and any other
// digit or Escape closes it. A line under the status line shows the stock and the open prompt.
class BoosterKeysController : public Velm::Component {
public:
    Velm::TextMesh* promptText = nullptr;

    // The line for the boosters as they stand; `noneLeft` names a booster just asked for with
    // none in stock.
    static std::string PromptFor(const BoosterManager& boosters, std::optional<PowerUpType> noneLeft);

protected:
    void Update() override;

private:
    void ReadKeys(BoosterManager& boosters);
    void Choose(BoosterManager& boosters, PowerUpType type);

    std::optional<PowerUpType> noneLeft_;
    struct ShownState {
        std::uint64_t revision = ~std::uint64_t{0};
        bool playing = false;
        int noneLeft = -1;
        bool operator==(const ShownState&) const = default;
    };
    ShownState lastShown_;
};

// Adds the keys and their line to the scene, centred at `position` (world units, below the tray),
// in front of everything at `sortingLayer`.
BoosterKeysController& BuildBoosterKeys(Velm::Vector3 position = {0, -8.7f, 0}, int sortingLayer = 20);

}  // namespace Quillmoor
