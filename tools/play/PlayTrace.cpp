/*
 * Builds the JSON lines that describe a play. Each move record first notes the turn, the move and
 * whether it was refused, then has AddState add a snapshot of the session. The snapshot is read at
 * the moment of the call, so a record must be made once the move has had its effect. Booster stock
 * and coins come from static calls and not from the session passed in, so they follow whatever
 * player data is current.
 */
#include "PlayTrace.h"

#include "game/customers/CustomerController.h"
#include "game/customers/CustomerManager.h"
#include "game/customers/FoodItemController.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/rules/CellController.h"
#include "game/rules/FoodController.h"
#include "game/rules/FoodSlotController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/SlotManager.h"
#include "game/rules/turn/BoosterManager.h"

namespace Quillmoor::Play {

namespace {

// An empty place becomes JSON null, so it keeps its position in the array around it.
Velm::Json Piece(const FoodController* food) {
    if (!food) return nullptr;
    return PieceName(*food);
}

// The outer array holds rows and the inner one columns, so the piece at (x, y) is found at
// board[y][x]. Only the visible rows are listed. A missing cell and a cell without a piece both
// read as null.
Velm::Json Board(const GridManager& grid) {
    Velm::Json rows = Velm::Json::array();
    for (int y = 0; y < GridManager::VISIBLE_ROWS; ++y) {
        Velm::Json row = Velm::Json::array();
        for (int x = 0; x < grid.gridWidth; ++x) {
            const CellController* cell = grid.GetCell(x, y);
            row.push_back(Piece(cell ? cell->currentFood : nullptr));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Slots keep their order, with null for an empty one. The slot pointers themselves are not tested
// and must be set.
Velm::Json Tray(const SlotManager& tray) {
    Velm::Json slots = Velm::Json::array();
    for (const FoodSlotController* slot : tray.slots) slots.push_back(Piece(slot->currentFood));
    return slots;
}

// There is one element per spawn position, in the manager's order. A position without a customer
// gives null instead of being left out, so the same index means the same place from one line to
// the next. Without a manager the array is empty.
Velm::Json Customers(const CustomerManager* customers) {
    Velm::Json positions = Velm::Json::array();
    if (!customers) return positions;
    for (const Velm::Transform* position : customers->SpawnPositions()) {
        const CustomerController* customer = customers->CustomerAt(position);
        if (!customer) {
            positions.push_back(nullptr);
            continue;
        }
        Velm::Json entries = Velm::Json::array();
        for (const FoodItemController* item : customer->ListFoodItem()) {
            Velm::Json entry = Velm::Json::object();
            entry["food"] = std::string(FoodTypeName(item->FoodType()));
            entry["current"] = item->CurrentAmount();
            entry["required"] = item->RequiredFoodAmount();
            entries.push_back(std::move(entry));
        }
        Velm::Json c = Velm::Json::object();
        c["remainingTime"] = customer->RemainingTime();
        c["entries"] = std::move(entries);
        positions.push_back(std::move(c));
    }
    return positions;
}

// The player's stock of each booster, by name.
Velm::Json Boosters() {
    Velm::Json stock = Velm::Json::object();
    for (PowerUpType type : {PowerUpType::Swap, PowerUpType::Hammer, PowerUpType::Cooler, PowerUpType::Disruptor, PowerUpType::Basket})
        stock[std::string(PowerUpTypeName(type))] = BoosterManager::Stock(type);
    return stock;
}

}  // namespace

// The state is added only when it is not Normal, so a plain piece reads as the food's name alone.
std::string PieceName(const FoodController& food) {
    std::string name(FoodTypeName(food.foodType));
    if (food.foodState != FoodState::Normal) name += ":" + std::string(FoodStateName(food.foodState));
    return name;
}

std::string StateName(const IngameManager& session) {
    switch (session.IngameState) {
        case IngameState::Ingame_Playing: return "Ingame_Playing";
        case IngameState::Ingame_GameOver: return "Ingame_GameOver";
        case IngameState::Ingame_CompleteLevel: return "Ingame_CompleteLevel";
    }
    // Reached only by a value outside the three cases above.
    return "Ingame_GameOver";
}

Velm::Json TapRecord(const IngameManager& session, int turn, int x, int y, bool refused) {
    Velm::Json line = Velm::Json::object();
    line["turn"] = turn;
    line["tap"] = Velm::Json::array({x, y});
    line["refused"] = refused;
    AddState(session, line);
    return line;
}

// The cell goes under "tap", as in a plain tap, so it is the "booster" member that tells the two
// kinds of line apart.
Velm::Json BoosterRecord(const IngameManager& session, int turn, PowerUpType booster, int x, int y, bool refused) {
    Velm::Json line = Velm::Json::object();
    line["turn"] = turn;
    line["booster"] = std::string(PowerUpTypeName(booster));
    line["tap"] = Velm::Json::array({x, y});
    line["refused"] = refused;
    AddState(session, line);
    return line;
}

// A basket is not aimed at a cell, so the line has no "tap" member.
Velm::Json BasketRecord(const IngameManager& session, int turn, FoodType food, bool refused) {
    Velm::Json line = Velm::Json::object();
    line["turn"] = turn;
    line["basket"] = std::string(FoodTypeName(food));
    line["refused"] = refused;
    AddState(session, line);
    return line;
}

// `line` must be a JSON object; a member already there under one of these names is overwritten. A
// missing grid or tray gives an empty array, so the members are present on every line whatever the
// session holds.
void AddState(const IngameManager& session, Velm::Json& line) {
    line["board"] = session.gridManager ? Board(*session.gridManager) : Velm::Json::array();
    line["tray"] = session.slotManager ? Tray(*session.slotManager) : Velm::Json::array();
    line["customers"] = Customers(session.customerManager);
    line["boosters"] = Boosters();
    // The coin total as it has been credited so far.
    line["coins"] = PlayerDataHandler::GetTotalCoin();
    line["timeLeft"] = session.TimeLeft();
    line["stars"] = session.CurrentStar;
    line["state"] = StateName(session);
}

// Takes plain values and no session, so the closing line carries no board or other state.
Velm::Json EndRecord(const std::string& outcome, int turns, float timeLeft) {
    Velm::Json line = Velm::Json::object();
    line["outcome"] = outcome;
    line["turns"] = turns;
    line["timeLeft"] = timeLeft;
    return line;
}

}  // namespace Quillmoor::Play
