#pragma once

#include <optional>

#include "game/rules/GridPosition.h"

namespace Quillmoor {
class IngameManager;
}

namespace Quillmoor::Play {

// Chooses the next cell to tap from what the session shows: the board, the tray, the customers'
// orders and the level's rise rhythm. It completes triples of the foods the present customers
// still need (the most pressed customer first), starts a food in the tray only when the board
// holds enough of it to make a triple, never fills the tray without a triple, keeps the stacks
// away from the top row before each rise, and takes hazards of needed foods before they are lost.
// Nothing when no piece can be taken.
std::optional<GridPosition> ChooseTap(const IngameManager& session);

}  // namespace Quillmoor::Play
