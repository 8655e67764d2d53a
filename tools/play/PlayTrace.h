#pragma once

#include <string>

#include "engine/platform/Json.h"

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

// The state of the session after a tap, as one trace line: turn, the tapped cell, whether the
// tap was refused, board (rows from the top), tray, customers, coins, timeLeft, stars and state.
Velm::Json TapRecord(const IngameManager& session, int turn, int x, int y, bool refused);
// The last line: outcome ("win", "loss" or "none"), turns and timeLeft.
Velm::Json EndRecord(const std::string& outcome, int turns, float timeLeft);

}  // namespace Quillmoor::Play
