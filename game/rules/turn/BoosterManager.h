#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "game/rules/FoodType.h"
#include "game/rules/PowerUpType.h"

namespace Quillmoor {

// The boosters during play: the player's stock, the aim prompt of the four boosters aimed at a
// piece and the basket's food chooser. The booster buttons (or, until they exist, the keys) choose
// a booster here; while the prompt is shown the tap handling hands the next release on the board
// to Aim instead of taking a piece. A booster is taken from the stock only once it has acted.
// One per game scene, on the session's object, reached as BoosterManager::Instance.
class BoosterManager : public Velm::Component {
public:
    static BoosterManager* Instance;

    // The player's stock of a booster, read from the player record.
    static int Stock(PowerUpType type);
    // Takes one from the stock; with none left nothing is written and the answer is false.
    static bool TakeOne(PowerUpType type);

    // What a booster button does: nothing (false) outside play or with none in stock; the basket
    // opens the food chooser, the others the aim prompt, closing whichever of them was open.
    bool ChooseBooster(PowerUpType type);

    // The aim prompt. ShowPrompt opens it for any type; the tap handling closes it.
    bool PromptShown() const { return promptShown_; }
    PowerUpType PromptType() const { return promptType_; }
    void ShowPrompt(PowerUpType type);
    // Closes the prompt; `completed` takes one of its booster from the stock.
    void ClosePrompt(bool completed);

    // Aims the prompt's booster at the piece under a screen position (the tap handling calls it
    // for a release on the board while the prompt is shown). Taps stay blocked until the
    // booster has acted or was refused; then the prompt closes, and control comes back while the
    // level is still being played. A type no board booster takes closes the prompt at once.
    void Aim(Velm::Vector2 screenPos);
    // Aims started and finished since the scene began, and whether the latest finished one
    // acted: what tools and tests wait on.
    std::int64_t AimsStarted() const { return aimsStarted_; }
    std::int64_t AimsFinished() const { return aimsFinished_; }
    bool Aiming() const { return aimsStarted_ != aimsFinished_; }
    bool LastAimCompleted() const { return lastAimCompleted_; }

    // The basket's chooser: the level's available foods, in the level's order.
    bool BasketShown() const { return basketShown_; }
    const std::vector<FoodType>& BasketFoods() const { return basketFoods_; }
    void ShowBasket();
    void CloseBasket();
    // Drops one piece of a food the chooser lists on a random empty cell of the board; the basket
    // is taken from the stock only when the piece landed. The chooser closes either way.
    bool ChooseBasketFood(FoodType type);

    // Counts every change of the prompt, the chooser or the stock made here, so that a display
    // can tell cheaply whether it has anything new to show.
    std::uint64_t Revision() const { return revision_; }
    Velm::Signal<> changed;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Changed();
    void OnAimFinished(PowerUpType type, bool completed);

    bool promptShown_ = false;
    PowerUpType promptType_ = PowerUpType::Swap;
    bool basketShown_ = false;
    std::vector<FoodType> basketFoods_;
    std::int64_t aimsStarted_ = 0;
    std::int64_t aimsFinished_ = 0;
    bool lastAimCompleted_ = false;
    std::uint64_t revision_ = 0;
};

}  // namespace Quillmoor
