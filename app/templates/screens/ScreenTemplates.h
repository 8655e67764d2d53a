#pragma once

#include "engine/core/Template.h"

namespace Quillmoor {

// The screen templates the screen manager makes its screens from, laid out at the 1080 × 1920
// reference from the art. Each is built in its own file.
Velm::Template HomeViewTemplate();
Velm::Template IAPViewTemplate();
Velm::Template LoadingViewTemplate();
Velm::Template IngameViewTemplate();
Velm::Template LeaderboardViewTemplate();
Velm::Template EndGameViewTemplate();
Velm::Template LevelViewTemplate();
Velm::Template DailyRewardViewTemplate();

}  // namespace Quillmoor
