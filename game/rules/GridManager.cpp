/*
 * Runs the visible board: it builds the cells and border, feeds pieces in from a hidden queue,
 * moves them between rows and resolves bombs and rotten pieces. A cell's currentFood is the record
 * of where a piece stands, and it is updated before the piece's movement is played. Row 0 is the
 * top; new rows enter at the bottom and push the others up, while gravity pulls pieces down into
 * gaps. Hazards are collected in pendingHazards and handled one at a time, outside a pick, by a
 * single running sequence.
 */
#include "game/rules/GridManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/RandomGenerator.h"
#include "game/effects/EffectManager.h"
#include "game/audio/SoundManager.h"
#include "game/pools/PoolManager.h"
#include "game/rules/CellController.h"
#include "game/rules/GridCornerController.h"
#include "game/rules/GridStraightController.h"
#include "game/rules/FoodController.h"
#include "game/rules/IngameManager.h"
#include "game/rules/LevelData.h"

namespace Quillmoor {

namespace {
constexpr int kLastRow = GridManager::VISIBLE_ROWS - 1;

void PlayEffect(void (EffectManager::*effect)(Velm::Vector3), Velm::Vector3 at) {
    if (EffectManager* e = EffectManager::Instance) (e->*effect)(at);
}
}  // namespace

// The steps depend on each other: CreateCells needs the geometry and the sized cell table, and the
// first rows need both cells and queue. The level is kept by address, so it must outlive its use
// by the board.
void GridManager::OnInit(const LevelData& data) {
    levelData = &data;
    gridWidth = data.gridData.gridWidth;
    geometry_ = BoardGeometry(cellSize, gridWidth);
    gridYOffset = geometry_.GridYOffset();
    // Indexed as cells[x][y], column first. The lower limit of 0 keeps a negative width from
    // becoming a huge size.
    cells.assign(static_cast<std::size_t>(std::max(gridWidth, 0)),
                 std::vector<CellController*>(VISIBLE_ROWS, nullptr));
    InitializeFoodQueue(data);
    CreateCells();
    SpawnInitialRows(3);
}

GridPosition GridManager::WorldToGrid(Velm::Vector3 world) const { return geometry_.WorldToGrid(world); }

bool GridManager::IsWithinBounds(GridPosition p) const { return p.x >= 0 && p.x < gridWidth && p.y >= 0 && p.y < VISIBLE_ROWS; }

// Gives null for a position off the board and for a cell the pool could not supply, so callers can
// probe neighbours freely but must test the result.
CellController* GridManager::GetCell(int x, int y) const {
    if (x < 0 || x >= gridWidth || y < 0 || y > kLastRow || static_cast<std::size_t>(x) >= cells.size()) return nullptr;
    return cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
}

Velm::Vector3 GridManager::CellCenter(int x, int y) const { return geometry_.CellCenter(x, y); }

bool GridManager::HasFoodOnVeryTop() const {
    for (int x = 0; x < gridWidth; ++x)
        if (CellController* c = GetCell(x, 0); c && c->currentFood) return true;
    return false;
}

void GridManager::InitializeFoodQueue(const LevelData& data) {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return;
    const GridData& g = data.gridData;
    std::vector<FoodController*> taken;
    for (int index : FoodQueueOrder(g)) {
        // Reverses x + y * gridWidth: with width 6, index 20 is column 2, row 3 of the layout.
        // These are layout rows, not rows of the visible board.
        const int x = index % g.gridWidth;
        const int y = index / g.gridWidth;
        FoodController* food = pools->GetFoodControlller(g.GetFood(x, y));
        if (!food) continue;
        // Shown at once so that the next request cannot return the same piece.
        food->gameObject().SetActive(true);
        food->foodState = g.GetState(x, y);
        food->foodType = g.GetFood(x, y);
        food->decayCount = g.GetDecayCount(x, y);
        food->bombTime = g.GetBombTime(x, y);
        food->SetWaitingInQueue(true);
        foodQueue.push_back(food);
    }
    // Waiting pieces stay hidden until they enter the board; being marked as waiting keeps the
    // pool from handing them out meanwhile.
    for (FoodController* food : foodQueue) food->gameObject().SetActive(false);
}

void GridManager::CreateCells() {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return;
    const IngameManager* session = IngameManager::Instance;
    const Velm::Color light = session ? session->LightCell() : Velm::Color{1, 1, 1, 1};
    const Velm::Color dark = session ? session->DarkCell() : Velm::Color{0.5f, 0.5f, 0.5f, 1};
    for (int y = 0; y < VISIBLE_ROWS; ++y) {
        for (int x = 0; x < gridWidth; ++x) {
            CellController* cell = pools->GetCellControlller();
            if (!cell) continue;
            const Velm::Vector3 centre = CellCenter(x, y);
            cell->transform().SetPosition(centre);
            cell->currentFood = nullptr;
            cell->gameObject().SetActive(true);
            // Makes a chequerboard: (0, 0) has the even sum 0 and is dark, (1, 0) and (0, 1) are
            // light.
            cell->SetColor((x + y) % 2 == 0 ? dark : light);
            cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = cell;
            SpawnBorderForCell(x, y, centre);
        }
    }
}

void GridManager::SpawnBorderForCell(int x, int y, Velm::Vector3 cellPosition) {
    PoolManager* pools = PoolManager::Instance;
    if (!pools) return;
    const bool isLeft = x == 0, isRight = x == gridWidth - 1, isTop = y == 0, isBottom = y == kLastRow;
    if (!isLeft && !isRight && !isTop && !isBottom) return;
    // Corners are sorted out first because they also count as edges; otherwise they would get a
    // straight piece.
    if ((isTop || isBottom) && (isLeft || isRight)) {
        if (GridCornerController* corner = pools->GetGridCornerControlller()) {
            corner->transform().SetPosition(cellPosition);
            corner->gameObject().SetActive(true);
            corner->Setup(isLeft, isTop);
        }
        return;
    }
    if (GridStraightController* straight = pools->GetGridStraightControlller()) {
        straight->transform().SetPosition(cellPosition);
        straight->gameObject().SetActive(true);
        straight->Setup(isTop, isBottom, isLeft, isRight);
    }
}

void GridManager::SpawnInitialRows(int rowCount) {
    if (rowCount < 1) return;
    // Fills the lowest rows from their top down: a count of 3 fills rows 3, 4 and 5. A count above
    // 6 starts at a negative row, where SpawnFoodAtCell finds no cell and leaves the queue alone.
    for (int y = VISIBLE_ROWS - rowCount; y <= kLastRow; ++y)
        for (int x = 0; x < gridWidth; ++x)
            if (!foodQueue.empty()) SpawnFoodAtCell(x, y);
}

// The cell must exist, as it is used without a test; both callers make sure of that and choose an
// empty one. The piece's state fields must be set as well, because OnInit reads them.
void GridManager::PlaceOnCell(FoodController* food, int x, int y) {
    CellController* cell = GetCell(x, y);
    food->transform().SetPosition(cell->transform().Position());
    food->gameObject().SetActive(true);
    food->SetFoodTrailEffect(true);
    // The cell holds the piece before its state starts: a bomb without time reports itself at
    // once, and a report for a piece that its cell does not hold would be dropped.
    cell->currentFood = food;
    food->OnInit();
    PlayEffect(&EffectManager::CreateFoodSpawnEffect, food->transform().Position());
}

void GridManager::SpawnFoodAtCell(int x, int y) {
    CellController* cell = GetCell(x, y);
    // Checked before the queue is touched, so a taken cell does not cost a waiting piece.
    if (!cell || cell->currentFood || foodQueue.empty()) return;
    FoodController* food = foodQueue.front();
    foodQueue.pop_front();
    food->SetWaitingInQueue(false);
    PlaceOnCell(food, x, y);
}

void GridManager::BeginFoodPick() {
    // Raised before the loop: a tap can bring a decay counter to zero and report it at once, and
    // resolving it then would change the cells while they are being walked. The report waits for
    // EndFoodPick instead.
    isPickingFood = true;
    for (int x = 0; x < gridWidth; ++x)
        for (int y = 0; y < VISIBLE_ROWS; ++y)
            if (CellController* c = GetCell(x, y); c && c->currentFood) c->currentFood->OnOtherFoodSelected();
}

void GridManager::EndFoodPick() {
    isPickingFood = false;
    // Picks up what was reported during the pick. A resolver that is already running takes the new
    // entries itself.
    if (!pendingHazards.empty() && !isResolvingHazards) StartSequence(CRResolvePendingHazards());
}

Velm::Sequence GridManager::CRApplyGravityToColumn(int column) {
    if (column < 0 || column >= gridWidth) co_return;
    while (true) {
        std::vector<Velm::SequenceHandle> moves;
        // Going from the bottom up lets a whole stack drop together, each piece by at most one row
        // per pass. A piece in row 3 above two empty cells needs two passes, to row 4 and then to
        // row 5.
        for (int y = kLastRow; y >= 1; --y) {
            CellController* below = GetCell(column, y);
            CellController* above = GetCell(column, y - 1);
            if (!below || !above || below->currentFood || !above->currentFood) continue;
            FoodController* food = above->currentFood;
            // The cells change hands before the flight ends, so the next step of the scan already
            // sees the upper cell as empty.
            below->currentFood = food;
            above->currentFood = nullptr;
            moves.push_back(food->MoveTo(CellCenter(column, y)));
        }
        if (moves.empty()) co_return;
        // The moves were all started above and run side by side; waiting for each in turn only
        // holds the next pass until the last has landed.
        for (const auto& move : moves) co_await move;
    }
}

Velm::Sequence GridManager::CRPushGridUpAndSpawnBottomRow() {
    // Without waiting pieces the board does not rise at all.
    if (foodQueue.empty()) co_return;
    std::vector<Velm::SequenceHandle> moves;
    // Going from the top down moves a piece up by at most one row. With rows 3 to 5 filled, 3 goes
    // to 2, 4 to 3 and 5 to 4, which frees the bottom cell. A full column cannot move, so its
    // bottom cell stays taken and is skipped below.
    for (int y = 0; y < kLastRow; ++y) {
        for (int x = 0; x < gridWidth; ++x) {
            CellController* upper = GetCell(x, y);
            CellController* lower = GetCell(x, y + 1);
            if (!upper || !lower || upper->currentFood || !lower->currentFood) continue;
            FoodController* food = lower->currentFood;
            upper->currentFood = food;
            lower->currentFood = nullptr;
            moves.push_back(food->MoveTo(CellCenter(x, y)));
        }
    }
    // The new row appears only after the old pieces have left the bottom cells.
    for (const auto& move : moves) co_await move;
    for (int x = 0; x < gridWidth; ++x) {
        CellController* cell = GetCell(x, kLastRow);
        if (!cell || cell->currentFood) continue;
        if (foodQueue.empty()) break;
        SpawnFoodAtCell(x, kLastRow);
    }
}

// Puts a new normal piece on a random empty cell, bypassing the queue. Returns false, with the
// board unchanged, when there is no empty cell, no pool or no piece to be had.
bool GridManager::SpawnNewFood(FoodType type) {
    std::vector<GridPosition> empty;
    for (int x = 0; x < gridWidth; ++x)
        for (int y = 0; y < VISIBLE_ROWS; ++y)
            if (CellController* c = GetCell(x, y); c && !c->currentFood) empty.push_back({x, y});
    if (empty.empty() || !PoolManager::Instance) return false;
    const GridPosition at = empty[static_cast<std::size_t>(Velm::Random::Range(0, static_cast<int>(empty.size())))];
    FoodController* food = PoolManager::Instance->GetFoodControlller(type);
    if (!food) return false;
    food->gameObject().SetActive(true);
    food->foodState = FoodState::Normal;
    food->foodType = type;
    PlaceOnCell(food, at.x, at.y);
    return true;
}

// ---- hazards ----

void GridManager::QueueHazard(FoodController* food) {
    // Stored in any case, then resolved at once only if no pick and no resolver is under way and
    // the board is active. Otherwise the entry stays for EndFoodPick, the running resolver or a
    // later report.
    pendingHazards.push_back(food);
    if (!isPickingFood && !isResolvingHazards && gameObject().ActiveInHierarchy()) StartSequence(CRResolvePendingHazards());
}

Velm::Sequence GridManager::CRResolvePendingHazards() {
    if (pendingHazards.empty()) co_return;
    // Keeps a second resolver from starting while this one waits for falling pieces. Reports that
    // arrive meanwhile join the queue and are handled by the same loop.
    isResolvingHazards = true;
    while (!pendingHazards.empty()) {
        FoodController* food = pendingHazards.front();
        pendingHazards.pop_front();
        // Cleared, blown up or rotten in the meantime.
        if (!food || !food->IsShown()) continue;
        // The state is read now, not when the report was made, so a piece defused in between
        // matches neither branch and is left alone.
        if (food->foodState == FoodState::Bomb)
            co_await CROnBombExploded(food);
        else if (food->foodState == FoodState::Decay)
            co_await CROnFoodDecayed(food);
    }
    isResolvingHazards = false;
}

// Finds the cell from the piece's position and confirms that it really holds the piece. A piece
// that has gone to the tray therefore gives null, and its hazard is dropped; `at` is filled in
// either way.
CellController* GridManager::CellHolding(FoodController* food, GridPosition& at) const {
    at = WorldToGrid(food->transform().Position());
    CellController* cell = GetCell(at);
    return cell && cell->currentFood == food ? cell : nullptr;
}

Velm::Sequence GridManager::CROnFoodDecayed(FoodController* decayFood) {
    GridPosition at;
    CellController* cell = CellHolding(decayFood, at);
    if (!cell) co_return;
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->FoodDecay());
    PlayEffect(&EffectManager::CreateFoodDisableEffect, decayFood->transform().Position());
    // Emptied before gravity runs, which only moves pieces into empty cells.
    cell->currentFood = nullptr;
    decayFood->gameObject().SetActive(false);
    co_await CRApplyGravityToColumn(at.x);
}

Velm::Sequence GridManager::CROnBombExploded(FoodController* bombFood) {
    GridPosition at;
    if (!CellHolding(bombFood, at)) co_return;
    if (SoundManager* sound = SoundManager::Instance) sound->PlaySound(sound->BombExplode());
    PlayEffect(&EffectManager::CreateBombExplodeEffect, bombFood->transform().Position());
    std::vector<int> columns;
    // Covers the bomb's own cell and its eight neighbours, cut off at the board's edge: a bomb at
    // (0, 0) reaches four cells. Other bombs in the area are just removed, and a report they have
    // already queued is skipped because they are no longer shown.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const GridPosition p{at.x + dx, at.y + dy};
            if (!IsWithinBounds(p)) continue;
            CellController* cell = GetCell(p);
            if (!cell || !cell->currentFood) continue;
            FoodController* victim = cell->currentFood;
            PlayEffect(&EffectManager::CreateFoodDisableEffect, victim->transform().Position());
            victim->gameObject().SetActive(false);
            cell->currentFood = nullptr;
            // Notes a column once, however many pieces it lost, and leaves out columns that lost
            // none.
            if (std::find(columns.begin(), columns.end(), p.x) == columns.end()) columns.push_back(p.x);
        }
    }
    // Columns settle one after another from left to right, and the next hazard waits until the
    // last has come to rest.
    for (int column : columns) co_await CRApplyGravityToColumn(column);
}

}  // namespace Quillmoor
