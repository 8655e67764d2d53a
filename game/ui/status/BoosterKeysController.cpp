/*
 * Turns number keys and Escape into calls on BoosterManager and shows the result as a line of
 * text. While a level is being played, Update first lets ReadKeys act on this frame's keys, then
 * compares a small snapshot with the last one shown and has PromptFor build the text if they
 * differ. The open chooser or prompt lives in BoosterManager; the state kept here is the snapshot
 * and the booster last asked for with none in stock.
 */
#include "game/ui/status/BoosterKeysController.h"

#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/render/TextMesh.h"
#include "game/input/InputManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/turn/BoosterManager.h"

namespace Quillmoor {

namespace {

// The position sets the key: index 0 is key 1. PromptFor numbers its list from this order and
// ReadKeys indexes it, so a booster added here also needs the upper limit of 5 in ReadKeys raised.
constexpr PowerUpType kKeyed[] = {PowerUpType::Swap, PowerUpType::Hammer, PowerUpType::Cooler, PowerUpType::Disruptor,
                                  PowerUpType::Basket};

const char* AimHint(PowerUpType type) {
    switch (type) {
        case PowerUpType::Swap: return "tap a piece to change it";
        case PowerUpType::Hammer: return "tap a frozen piece";
        case PowerUpType::Cooler: return "tap a decaying piece";
        case PowerUpType::Disruptor: return "tap a bomb";
        case PowerUpType::Basket: break;
    }
    return "tap the board";
}

std::string WithStock(PowerUpType type) {
    return std::string(PowerUpTypeName(type)) + " x" + std::to_string(BoosterManager::Stock(type));
}

bool Playing() {
    const IngameManager* session = IngameManager::Instance;
    return session && session->IngameState == IngameState::Ingame_Playing;
}

}  // namespace

std::string BoosterKeysController::PromptFor(const BoosterManager& boosters, std::optional<PowerUpType> noneLeft) {
    if (boosters.BasketShown()) {
        std::string line = WithStock(PowerUpType::Basket) + ": press";
        int key = 1;
        for (FoodType food : boosters.BasketFoods()) {
            // A single digit key cannot reach a tenth food, so the list stops at nine.
            if (key > 9) break;
            line += "  " + std::to_string(key++) + " " + std::string(FoodTypeName(food));
        }
        return line + "\n(Esc: close)";
    }
    if (boosters.PromptShown())
        return WithStock(boosters.PromptType()) + ": " + AimHint(boosters.PromptType()) + "\n(Esc: cancel)";
    std::string line;
    if (noneLeft) line = "No " + std::string(PowerUpTypeName(*noneLeft)) + " left\n";
    int key = 1;
    for (PowerUpType type : kKeyed) {
        // Keys 1 to 3 share the first row; 4 and 5 go on a second one.
        if (key == 4) line += "\n";
        else if (key > 1) line += "  ";
        line += std::to_string(key++) + " " + WithStock(type);
    }
    return line;
}

void BoosterKeysController::Choose(BoosterManager& boosters, PowerUpType type) {
    noneLeft_.reset();
    if (boosters.PromptShown() && boosters.PromptType() == type) {
        boosters.ClosePrompt(false);
        return;
    }
    // The booster is still passed to ChooseBooster when the stock is empty; noneLeft_ just adds
    // the "No ... left" notice, which stays until the next choice or an Escape outside the basket
    // chooser.
    if (BoosterManager::Stock(type) <= 0) noneLeft_ = type;
    boosters.ChooseBooster(type);
}

void BoosterKeysController::ReadKeys(BoosterManager& boosters) {
    const bool escape = InputManager::GetKeyDown(Velm::KeyCode::Escape);
    // 0 means no digit was pressed and -1 means the 0 key, which names no food or booster but
    // still closes the basket. If several digits go down in one frame, the lowest of 1 to 9 wins,
    // unless 0 is among them.
    int digit = 0;
    for (int d = 1; d <= 9 && !digit; ++d)
        if (InputManager::GetKeyDown('0' + d)) digit = d;
    if (InputManager::GetKeyDown('0')) digit = -1;
    if (!escape && !digit) return;

    // The open chooser takes the key first and returns, so a digit that picks a food does not also
    // choose a booster. With four foods, 4 picks the last and 5 closes the chooser.
    if (boosters.BasketShown()) {
        const auto& foods = boosters.BasketFoods();
        if (digit > 0 && digit <= static_cast<int>(foods.size()))
            boosters.ChooseBasketFood(foods[static_cast<std::size_t>(digit - 1)]);
        else
            boosters.CloseBasket();
        return;
    }
    if (escape) {
        noneLeft_.reset();
        boosters.ClosePrompt(false);
        return;
    }
    if (digit >= 1 && digit <= 5) Choose(boosters, kKeyed[digit - 1]);
}

void BoosterKeysController::Update() {
    BoosterManager* boosters = BoosterManager::Instance;
    if (!boosters) return;
    const bool playing = Playing();
    if (playing) ReadKeys(*boosters);
    // The line is built again only when something it shows has changed.
    const ShownState now{boosters->Revision(), playing, noneLeft_ ? static_cast<int>(*noneLeft_) : -1};
    if (now == lastShown_) return;
    lastShown_ = now;
    if (promptText) promptText->SetText(playing ? PromptFor(*boosters, noneLeft_) : std::string());
}

BoosterKeysController& BuildBoosterKeys(Velm::Vector3 position, int sortingLayer) {
    auto& o = Velm::GameObject::Create("BoosterKeys");
    o.transform().SetPosition(position);
    auto& text = o.AddComponent<Velm::TextMesh>();
    text.SetFontSize(26);
    text.SetCharacterSize(0.012f);
    text.SetAnchor(Velm::TextAnchor::MiddleCenter);
    text.SetColor(Velm::Color::White());
    text.SetOutline(Velm::Color::Black(), 2);
    text.SetSortingLayer(sortingLayer);
    auto& keys = o.AddComponent<BoosterKeysController>();
    keys.promptText = &text;
    return keys;
}

}  // namespace Quillmoor
