#pragma once

#include "engine/core/Component.h"

namespace Quillmoor {

// The start of the "Home" scene: makes the first player record on a first run, asks for 60
// frames per second and shows the home screen.
class HomeManager : public Velm::Component {
public:
    // Coins of a new player (editor-supplied; the coin manager's initial coins).
    int initialCoins = 500;

    // Creates and saves the first record when none is stored; true when it did.
    static bool CreateFirstRecord(int initialCoins);

protected:
    void Start() override;
};

}  // namespace Quillmoor
