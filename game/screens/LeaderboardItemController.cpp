/*
 * Turns a rank and a player's entry into the two texts of a leaderboard row, skipping a text that
 * is not set.
 */
#include "game/screens/LeaderboardItemController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

namespace Quillmoor {

namespace {
// Ranks 1 to 5: red, yellow, blue, green, magenta.
constexpr Velm::Color kRankColours[] = {
    {1, 0, 0, 1}, {1, 0.92156863f, 0.015686275f, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 1, 1},
};
}  // namespace

void LeaderboardItemController::OnSetup(int indexRank, const LeaderboardParams& data) {
    transform().SetLocalScale({1, 1, 1});
    if (usernameText) usernameText->SetText("#" + std::to_string(indexRank) + ". " + data.Username);
    if (levelText) levelText->SetText("Level: " + std::to_string(data.Level));
    // Rank 1 reads index 0 and rank 5 index 4, so these bounds must match the table's length.
    // Other ranks leave the texts' colours as they are.
    if (indexRank >= 1 && indexRank <= 5) {
        const Velm::Color colour = kRankColours[indexRank - 1];
        if (usernameText) usernameText->SetColor(colour);
        if (levelText) levelText->SetColor(colour);
    }
}

}  // namespace Quillmoor
