/*
 * Chooses the next move by looking one tap ahead on copies of the board and tray. ChooseMove has
 * Read turn the session into a Situation, then ChooseTap hands each tappable piece to Score, which
 * plays the tap on copies, using Insert for the tray, and weighs the outcome. If even the best tap
 * loses, ChooseBooster tries the stocked boosters on copies of the Situation and rates each by the
 * best tap that could follow it. The move is only returned; carrying it out is left to the caller.
 */
#include "PlayBot.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <vector>

#include "game/customers/CustomerController.h"
#include "game/customers/CustomerManager.h"
#include "game/customers/FoodItemController.h"
#include "game/rules/CellController.h"
#include "game/rules/DecayStateController.h"
#include "game/rules/FoodController.h"
#include "game/rules/GridManager.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"
#include "game/rules/SlotManager.h"
#include "game/rules/TrayRules.h"
#include "game/rules/turn/BoosterManager.h"

namespace Quillmoor::Play {

namespace {

// Row 0 is the top and kRows - 1 the bottom: pieces pack towards the higher index, and a column
// with a piece in row 0 counts as lost.
constexpr int kRows = GridManager::VISIBLE_ROWS;
// Added for each way a tap loses. It dwarfs the other terms: bonuses run to thousands and the
// largest lesser penalty is 1e5, so they can't hide a loss or look like one.
constexpr double kLose = -1e7;

// A default Piece is an empty cell, so assigning {} clears one. The decay count means something
// only while state is Decay.
struct Piece {
    FoodType food = FoodType::None;
    FoodState state = FoodState::Normal;
    int decay = 0;
    bool rainbow = false;
    bool present = false;
};

// What the bot knows of the session when it chooses.
struct Situation {
    int width = 0;
    std::vector<std::array<Piece, kRows>> columns;  // [x][y]
    TrayView tray;
    std::map<FoodType, int> presentNeed;  // units the present customers still need
    std::map<FoodType, int> queuedNeed;   // units the queued customers need beyond reservations
    // Read fills this together with presentNeed, so a food with an entry there has one here too.
    std::map<FoodType, float> urgency;    // the least time left of a present customer needing it
    bool riseAfterThisTurn = false;
};

int Occupied(const TrayView& tray) {
    return static_cast<int>(std::count_if(tray.begin(), tray.end(), [](const TraySlotView& s) { return s.occupied; }));
}

// Closes the gaps without changing the order, then pads with empty slots back to the old size,
// because Score takes the slot count from tray.size().
void Compact(TrayView& tray) {
    TrayView packed;
    for (const TraySlotView& s : tray)
        if (s.occupied) packed.push_back(s);
    packed.resize(tray.size());
    tray = std::move(packed);
}

// Opens an empty slot at index by moving the later slots one to the right. The content of the last
// slot is dropped, so it should be empty, and index must lie inside the tray.
void ShiftRight(TrayView& tray, int index) {
    const int n = static_cast<int>(tray.size());
    for (int k = n - 1; k > index; --k) tray[static_cast<std::size_t>(k)] = tray[static_cast<std::size_t>(k - 1)];
    tray[static_cast<std::size_t>(index)] = {};
}

// Clears the leftmost triple, as the tray does; the food cleared, None when nothing cleared.
bool ClearTriple(TrayView& tray, FoodType& cleared) {
    const int start = TrayLeftmostTriple(tray);
    if (start < 0) return false;
    cleared = tray[static_cast<std::size_t>(start)].type;
    for (int i = 0; i < 3; ++i) tray[static_cast<std::size_t>(start + i)] = {};
    Compact(tray);
    return true;
}

// The tray after a piece has flown in, following the tray's rules; the foods cleared.
std::vector<FoodType> Insert(TrayView& tray, const Piece& piece) {
    std::vector<FoodType> cleared;
    int index;
    TraySlotView slot;
    slot.occupied = true;
    if (piece.rainbow) {
        FoodType target = FoodType::None;
        // With a target the rainbow enters as an ordinary piece of that food; without one it keeps
        // its rainbow flag and may still be matched further down.
        index = TrayRainbowInsertIndex(tray, target);
        slot.type = target;
        slot.rainbow = target == FoodType::None;
    } else {
        index = TrayInsertIndex(tray, piece.food);
        slot.type = piece.food;
    }
    // With no place for the piece the tray stays as it was and nothing is reported as cleared.
    if (index < 0) return cleared;
    ShiftRight(tray, index);
    tray[static_cast<std::size_t>(index)] = slot;
    // ClearTriple sets this only when it returns true, so it is read only behind that test.
    FoodType type;
    if (ClearTriple(tray, type)) cleared.push_back(type);
    // A rainbow left in the tray joins its best food.
    RainbowTarget target;
    // Searched after the first clear, since clearing compacts the tray and moves the slots.
    const auto rainbowAt = std::find_if(tray.begin(), tray.end(), [](const TraySlotView& s) { return s.occupied && s.rainbow; });
    if (rainbowAt != tray.end() && TrayRainbowTarget(tray, target)) {
        *rainbowAt = {};
        TrayView rest = tray;
        // The rainbow's own slot is closed up first, so positions are counted without it. With
        // slots A A B R and target A, the rest is A A B, the last A is at 1, the new A goes in at
        // 2, and A A A B then clears to B.
        Compact(rest);
        int last = -1;
        for (int i = 0; i < static_cast<int>(rest.size()); ++i)
            if (rest[static_cast<std::size_t>(i)].occupied && rest[static_cast<std::size_t>(i)].type == target.type) last = i;
        const int at = std::min(last + 1, static_cast<int>(rest.size()) - 1);
        ShiftRight(rest, at);
        rest[static_cast<std::size_t>(at)] = {true, target.type, false};
        Compact(rest);
        tray = rest;
        if (ClearTriple(tray, type)) cleared.push_back(type);
    }
    return cleared;
}

Situation Read(const IngameManager& session) {
    Situation s;
    const GridManager& grid = *session.gridManager;
    s.width = grid.gridWidth;
    s.columns.resize(static_cast<std::size_t>(s.width));
    for (int x = 0; x < s.width; ++x) {
        for (int y = 0; y < kRows; ++y) {
            const CellController* cell = grid.GetCell(x, y);
            const FoodController* f = cell ? cell->currentFood : nullptr;
            if (!f) continue;
            Piece& p = s.columns[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            p.present = true;
            p.food = f->foodType;
            p.state = f->foodState;
            p.rainbow = f->IsRainbow();
            // A decaying piece without a decay state keeps count 0, which Score treats as rotting
            // this turn.
            if (p.state == FoodState::Decay && f->DecayState()) p.decay = f->DecayState()->decayCount;
            // A frozen piece that can already be clicked is read as normal, so Frozen in a
            // Situation means not tappable.
            if (p.state == FoodState::Frozen && f->CanBeClicked()) p.state = FoodState::Normal;
        }
    }
    s.tray = session.slotManager->View();

    const LevelData& level = *session.currentLevelData;
    // Without a customer manager the need maps stay empty, and no food earns a need bonus.
    if (const CustomerManager* customers = session.customerManager) {
        for (const CustomerController* c : customers->PresentCustomers()) {
            if (c->IsQuestCompleted()) continue;
            for (const FoodItemController* item : c->ListFoodItem()) {
                const int missing = item->RequiredFoodAmount() - item->CurrentAmount();
                if (missing <= 0) continue;
                s.presentNeed[item->FoodType()] += missing;
                auto [at, inserted] = s.urgency.try_emplace(item->FoodType(), c->RemainingTime());
                if (!inserted) at->second = std::min(at->second, c->RemainingTime());
            }
        }
        // The queue holds the level's last customers, in order.
        const std::size_t pending = customers->PendingCustomerCount();
        const std::size_t total = level.customers.size();
        // With 10 customers in the level and 3 pending, this adds up customers 7 to 9. The min
        // keeps the unsigned subtraction from wrapping.
        for (std::size_t i = total - std::min(pending, total); i < total; ++i)
            for (const FoodRequirement& r : level.customers[i].foodRequirements) s.queuedNeed[r.foodType] += r.requiredAmount;
        // Reservations are taken off the total per food once the whole queue is summed, and the
        // floor stops a surplus from turning into a negative need.
        for (auto& [food, units] : s.queuedNeed) units = std::max(0, units - customers->ReservedFoodCount(food));
    }
    // The tap being weighed counts as one more click: with clicksToSpawnRow 5 and 4 clicks made,
    // this is true while the food queue still holds something.
    s.riseAfterThisTurn =
        session.successfulClickCount + 1 >= level.clicksToSpawnRow && !grid.foodQueue.empty();
    return s;
}

// An empty column gives kRows, so a larger result means a lower stack.
int TopRow(const std::array<Piece, kRows>& column) {
    for (int y = 0; y < kRows; ++y)
        if (column[static_cast<std::size_t>(y)].present) return y;
    return kRows;
}

int Height(const std::array<Piece, kRows>& column) {
    return static_cast<int>(std::count_if(column.begin(), column.end(), [](const Piece& p) { return p.present; }));
}

// Pieces of a food that could still reach the tray from the board (frozen ones thaw with a
// triple of their own food, so they count only once one is on its way).
int Supply(const Situation& s, FoodType food) {
    int n = 0;
    for (const auto& column : s.columns)
        for (const Piece& p : column)
            if (p.present && !p.rainbow && p.food == food && p.state != FoodState::Frozen) ++n;
    return n;
}

// Rates tapping the piece at x, y, higher being better. The terms are added up, so a loss doesn't
// end the sum, and two losing taps can still be ranked against each other.
double Score(const Situation& s, int x, int y) {
    const Piece& piece = s.columns[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    double score = 0;

    // The board after the tap: the column closes up, and pieces at their last decay count rot.
    std::vector<std::array<Piece, kRows>> board = s.columns;
    const auto remove = [&board](int cx, int cy) {
        auto& column = board[static_cast<std::size_t>(cx)];
        column[static_cast<std::size_t>(cy)] = {};
        std::array<Piece, kRows> packed{};
        int to = kRows - 1;
        for (int r = kRows - 1; r >= 0; --r)
            if (column[static_cast<std::size_t>(r)].present) packed[static_cast<std::size_t>(to--)] = column[static_cast<std::size_t>(r)];
        column = packed;
    };
    remove(x, y);
    for (int cx = 0; cx < s.width; ++cx)
        for (int cy = 0; cy < kRows; ++cy) {
            const Piece& p = board[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)];
            // Going down the rows skips nothing in a packed column: the piece that drops into cy
            // comes from cy - 1, which has been checked.
            if (p.present && p.state == FoodState::Decay && p.decay <= 1) remove(cx, cy);
        }
    for (const auto& column : board)
        if (TopRow(column) == 0) score += kLose;
    if (s.riseAfterThisTurn) {
        int reaching = 0;
        // A column topped at row 1 would reach row 0 when the board rises by one row. These
        // penalties stay far above kLose / 2, so a threatened rise makes a tap unattractive but
        // not a losing one.
        for (const auto& column : board)
            if (TopRow(column) <= 1) ++reaching;
        if (reaching >= 2) score -= 1e5;
        if (reaching == 1) score -= 2500;
    }
    // Taking from the tall stacks keeps the board low.
    const int height = Height(s.columns[static_cast<std::size_t>(x)]);
    // Uses the height before the tap: a stack of 4 gives 320, a stack of 5 gives 400 + 600 = 1000.
    score += 80.0 * height + (height >= 5 ? 600 : 0);

    // The tray.
    TrayView tray = s.tray;
    const int before = Occupied(tray);
    const std::vector<FoodType> cleared = Insert(tray, piece);
    const int after = Occupied(tray);
    const int slots = static_cast<int>(tray.size());
    if (after >= slots) score += kLose;
    const auto needBonus = [&s](FoodType food, double present, double queued) {
        double bonus = 0;
        if (const auto it = s.presentNeed.find(food); it != s.presentNeed.end() && it->second > 0) {
            bonus += present;
            const float left = s.urgency.at(food);
            // Urgency starts to count below 90: with 30 left it adds 60 * 20 = 1200, with 90 or
            // more nothing.
            bonus += std::max(0.0, 90.0 - left) * 20.0;
        } else if (const auto q = s.queuedNeed.find(food); q != s.queuedNeed.end() && q->second > 0) {
            bonus += queued;
        }
        return bonus;
    };
    if (!cleared.empty()) {
        score += 1500;
        for (FoodType food : cleared) score += needBonus(food, 4000, 1200);
    } else {
        const FoodType food = piece.rainbow ? FoodType::None : piece.food;
        int inTray = 0;
        for (const TraySlotView& slot : s.tray)
            if (slot.occupied && !slot.rainbow && slot.type == food) ++inTray;
        if (piece.rainbow) {
            score -= 400;
        } else if (inTray + Supply(s, food) < 3) {
            score -= 3000;  // it would sit in the tray with nothing to complete it
        } else {
            // Making a pair is rewarded; a food new to the tray costs more the fuller the tray is,
            // for example -600 with 4 slots taken.
            score += inTray == 1 ? 500 : -150.0 * before;
            score += needBonus(food, 900, 300);
            if (s.presentNeed.count(food) == 0 && s.queuedNeed.count(food) == 0) score -= 250;
        }
        // Leaving a single free slot is not yet a loss, but the next piece must then clear
        // something.
        if (after >= slots - 1) score -= 2000;
    }
    // A decaying piece of a needed food is worth taking before it rots.
    if (piece.state == FoodState::Decay && !piece.rainbow && needBonus(piece.food, 1, 1) > 0)
        score += 600.0 / std::max(piece.decay, 1);
    return score;
}

struct BestTap {
    std::optional<GridPosition> cell;
    double score = -std::numeric_limits<double>::infinity();
};

// The score starts at minus infinity, so cell stays empty only when there is nothing to tap; a
// losing tap is still returned. On a tie the first cell found wins, leftmost column and then top
// row.
BestTap ChooseTap(const Situation& s) {
    BestTap best;
    for (int x = 0; x < s.width; ++x) {
        for (int y = 0; y < kRows; ++y) {
            const Piece& p = s.columns[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (!p.present || p.state == FoodState::Frozen) continue;
            const double score = Score(s, x, y);
            if (score > best.score) {
                best.score = score;
                best.cell = GridPosition{x, y};
            }
        }
    }
    return best;
}

bool Loses(double score) { return score < kLose / 2; }

// The food a swap at `cell` brings in, by the board's own rule: the tray's most numerous food,
// else the customers' most urgent, else the board's most crowded apart from the cell.
FoodType SwapFood(const IngameManager& session, GridPosition cell) {
    FoodType type = FoodType::None;
    // Only the food written to type matters here; the returned index is not used. The result can
    // still be None if no step finds a food.
    session.slotManager->GetRainbowInsertIndex(type);
    if (type == FoodType::None && session.customerManager) type = session.customerManager->GetMostUrgentNeededFoodType();
    if (type == FoodType::None) type = session.gridManager->GetMostCrowdedFoodTypeOnGrid(cell);
    return type;
}

// The booster from the stock after which the best tap scores highest, when that tap does not lose.
std::optional<PlayMove> ChooseBooster(const IngameManager& session, const Situation& s) {
    std::array<int, 5> stock{};
    for (int i = 0; i < 5; ++i) stock[static_cast<std::size_t>(i)] = BoosterManager::Stock(static_cast<PowerUpType>(i));
    const auto have = [&stock](PowerUpType type) { return stock[static_cast<std::size_t>(type)] > 0; };

    std::optional<PlayMove> best;
    // Starting at the losing threshold rejects a booster whose best following tap still loses. On
    // a tie the first one tried stays.
    double bestScore = kLose / 2;
    const auto consider = [&](const PlayMove& move, const Situation& after) {
        const BestTap tap = ChooseTap(after);
        if (tap.cell && tap.score > bestScore) {
            bestScore = tap.score;
            best = move;
        }
    };
    for (int x = 0; x < s.width; ++x) {
        for (int y = 0; y < kRows; ++y) {
            const Piece& p = s.columns[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (!p.present) continue;
            const GridPosition cell{x, y};
            // A fresh copy for each piece, with the tray, the needs and the coming rise unchanged,
            // so using a booster is not counted as a click.
            Situation after = s;
            Piece& changed = after.columns[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (p.state == FoodState::Frozen) {
                if (!have(PowerUpType::Hammer)) continue;
                changed.state = FoodState::Normal;
                consider({PlayMove::Kind::Booster, cell, PowerUpType::Hammer, FoodType::None}, after);
                // A frozen piece is tried with the hammer only, never with a swap.
                continue;
            }
            if (p.state == FoodState::Decay && have(PowerUpType::Cooler)) {
                changed.state = FoodState::Normal;
                consider({PlayMove::Kind::Booster, cell, PowerUpType::Cooler, FoodType::None}, after);
            }
            if (p.state == FoodState::Bomb && have(PowerUpType::Disruptor)) {
                changed.state = FoodState::Normal;
                consider({PlayMove::Kind::Booster, cell, PowerUpType::Disruptor, FoodType::None}, after);
            }
            if (have(PowerUpType::Swap)) {
                const FoodType food = SwapFood(session, cell);
                if (food == FoodType::None) continue;
                // Replaces the whole piece, so a state changed above for the cooler or the
                // disruptor doesn't carry into this trial.
                changed = Piece{food, FoodState::Normal, 0, false, true};
                consider({PlayMove::Kind::Booster, cell, PowerUpType::Swap, FoodType::None}, after);
            }
        }
    }
    if (have(PowerUpType::Basket)) {
        // The piece lands on a random empty cell; the bot counts on the top of the lowest stack.
        int lowest = -1;
        for (int x = 0; x < s.width; ++x)
            if (lowest < 0 || TopRow(s.columns[static_cast<std::size_t>(x)]) > TopRow(s.columns[static_cast<std::size_t>(lowest)]))
                lowest = x;
        // With tops at rows 3 and 5 the second column is the lowest, and the piece is placed at
        // row 4. The result is -1 when there are no columns or even the lowest is full, and the
        // basket is then not tried.
        const int y = lowest < 0 ? -1 : TopRow(s.columns[static_cast<std::size_t>(lowest)]) - 1;
        if (y >= 0) {
            for (const FoodSpawnData& entry : session.currentLevelData->availableFoods) {
                if (entry.foodType == FoodType::None) continue;
                Situation after = s;
                // Unlike the swap, the food is a free choice here, so each available one is tried
                // and passed on in the move.
                after.columns[static_cast<std::size_t>(lowest)][static_cast<std::size_t>(y)] =
                    Piece{entry.foodType, FoodState::Normal, 0, false, true};
                consider({PlayMove::Kind::Basket, {}, PowerUpType::Basket, entry.foodType}, after);
            }
        }
    }
    return best;
}

}  // namespace

std::optional<PlayMove> ChooseMove(const IngameManager& session, bool boostersAllowed) {
    // Read dereferences these three without checking; the customer manager may be null.
    if (!session.gridManager || !session.slotManager || !session.currentLevelData) return std::nullopt;
    const Situation s = Read(session);
    const BestTap tap = ChooseTap(s);
    // Boosters are considered only once the best tap loses, so none is spent while a plain tap
    // will do.
    if (tap.cell && !Loses(tap.score)) return PlayMove{PlayMove::Kind::Tap, *tap.cell, PowerUpType::Swap, FoodType::None};
    // With every order served the level is being won: nothing is lost by waiting.
    const bool needed = std::any_of(s.presentNeed.begin(), s.presentNeed.end(), [](const auto& n) { return n.second > 0; }) ||
                        std::any_of(s.queuedNeed.begin(), s.queuedNeed.end(), [](const auto& n) { return n.second > 0; });
    if (boostersAllowed && needed)
        if (std::optional<PlayMove> booster = ChooseBooster(session, s)) return booster;
    // No booster helps or is allowed, so the least bad tap is played even though it loses. Without
    // a tappable piece there is no move.
    if (tap.cell) return PlayMove{PlayMove::Kind::Tap, *tap.cell, PowerUpType::Swap, FoodType::None};
    return std::nullopt;
}

}  // namespace Quillmoor::Play
