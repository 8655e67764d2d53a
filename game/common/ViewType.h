#pragma once

#include <cstdint>

namespace Quillmoor {

// The screens the screen manager can show. There is no value 6.
enum class ViewType : std::int32_t {
    IAP_VIEW = 0,
    HOME_VIEW = 1,
    LEADERBOARD_VIEW = 2,
    DAILY_REWARD_VIEW = 3,
    LOADING_VIEW = 4,
    INGAME_VIEW = 5,
    ENDGAME_VIEW = 7,
    LEVEL_VIEW = 8,
};

}  // namespace Quillmoor
