#pragma once

#include <string>

#include "engine/platform/Json.h"
#include "game/rules/FoodType.h"
#include "game/rules/PowerUpType.h"

namespace Quillmoor {
class FoodController;
class IngameManager;
}  // namespace Quillmoor

namespace Quillmoor::Play {

// How a piece reads in a trace: its food's name, followed by ":" and the state for a piece in a
// hazard state ("Apple", "Apple:Frozen"; a rainbow piece that has not joined a food is
// "None:Rainbow").
std::string PieceName(const FoodController& food);
// IngameState by name ("Ingame_Playing").
std::string StateName(const IngameManager& session);

// The state of the session after a move, as one trace line: turn (the move's number), what was
// done, whether it was refused, then board (rows from the top), tray, customers, boosters (the
// stock of each by name), coins, timeLeft, stars and state.
// A tap: "tap" [x, y].
Velm::Json TapRecord(const IngameManager& session, int turn, int x, int y, bool refused);
// A booster aimed at a cell: "booster" by name and "tap" [x, y].
Velm::Json BoosterRecord(const IngameManager& session, int turn, PowerUpType booster, int x, int y, bool refused);
// A basket: "basket", the food by name.
Velm::Json BasketRecord(const IngameManager& session, int turn, FoodType food, bool refused);
// The state members, added to a line.
void AddState(const IngameManager& session, Velm::Json& line);
// The last line: outcome ("win", "loss" or "none"), turns and timeLeft.
Velm::Json EndRecord(const std::string& outcome, int turns, float timeLeft);

}  // namespace Quillmoor::Play
