#pragma once

#include "engine/core/Component.h"
#include "game/services/LeaderboardParams.h"

namespace Velm::UI {
class Text;
}

namespace Quillmoor {

// One row of the leaderboard: "#rank. name" and "Level: n", the top five ranks in their colours.
class LeaderboardItemController : public Velm::Component {
public:
    Velm::UI::Text* usernameText = nullptr;
    Velm::UI::Text* levelText = nullptr;

    void OnSetup(int indexRank, const LeaderboardParams& data);
};

}  // namespace Quillmoor
