#pragma once

#include <optional>

#include "game/rules/FoodType.h"
#include "game/rules/GridPosition.h"
#include "game/rules/PowerUpType.h"

namespace Quillmoor {
class IngameManager;
}

namespace Quillmoor::Play {

// One move of the bot: a tap on a cell, a booster aimed at a cell, or a basket of a food.
struct PlayMove {
    enum class Kind { Tap, Booster, Basket };
    Kind kind = Kind::Tap;
    GridPosition cell;                        // Tap, Booster
    PowerUpType booster = PowerUpType::Swap;  // Booster
    FoodType food = FoodType::None;           // Basket
};

// Chooses the next cell to tap from what the session shows: the board, the tray, the customers'
// orders and the level's rise rhythm. It completes triples of the foods the present customers
// still need (the most pressed customer first), starts a food in the tray only when the board
// holds enough of it to make a triple, never fills the tray without a triple, keeps the stacks
// away from the top row before each rise, and takes hazards of needed foods before they are lost.
// When every tap would lose the level, or no piece can be taken, and `boostersAllowed`, it uses a
// booster from the player's stock that leaves a tap which does not lose. Nothing when no piece can
// be taken and no booster helps.
std::optional<PlayMove> ChooseMove(const IngameManager& session, bool boostersAllowed);

}  // namespace Quillmoor::Play
