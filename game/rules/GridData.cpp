/*
 * Stores a level layout as four parallel arrays that share one index, and gives access to them by
 * cell. Reads and writes go through IndexIn, so a position outside the grid, or one an array has
 * no entry for, reads as a default and ignores writes.
 */
#include "game/rules/GridData.h"

namespace Quillmoor {

std::size_t GridData::CellCount() const {
    // Checked before the casts, which would turn a negative size into a huge unsigned one.
    if (gridWidth <= 0 || gridHeight <= 0) return 0;
    return static_cast<std::size_t>(gridWidth) * static_cast<std::size_t>(gridHeight);
}

// Each array is checked against its own length. With width 6, cell (2, 3) is entry 2 + 3 * 6 = 20;
// an array of only 20 entries ends at 19 and gives -1.
template <typename T>
long GridData::IndexIn(const std::vector<T>& array, int x, int y) const {
    if (!IsValidPosition(x, y)) return -1;
    const long index = static_cast<long>(x) + static_cast<long>(y) * gridWidth;
    return index < static_cast<long>(array.size()) ? index : -1;
}

// Discards the old layout entirely; nothing is carried over to the new size.
void GridData::InitializeGrid(int width, int height) {
    gridWidth = width;
    gridHeight = height;
    const std::size_t n = CellCount();
    grid.assign(n, FoodType::None);
    state.assign(n, FoodState::Normal);
    decayCount.assign(n, 0);
    bombTime.assign(n, 0.0f);
}

bool GridData::IsValidPosition(int x, int y) const { return x >= 0 && x < gridWidth && y >= 0 && y < gridHeight; }

FoodType GridData::GetFood(int x, int y) const {
    const long i = IndexIn(grid, x, y);
    return i < 0 ? FoodType::None : grid[static_cast<std::size_t>(i)];
}

void GridData::SetFood(int x, int y, FoodType food) {
    const long i = IndexIn(grid, x, y);
    if (i >= 0) grid[static_cast<std::size_t>(i)] = food;
}

int GridData::GetTotalFoodCount() const {
    int n = 0;
    for (FoodType f : grid)
        if (f != FoodType::None) ++n;
    return n;
}

std::map<FoodType, int> GridData::GetFoodCounts() const {
    std::map<FoodType, int> counts;
    for (FoodType f : grid)
        if (f != FoodType::None) ++counts[f];
    return counts;
}

FoodState GridData::GetState(int x, int y) const {
    const long i = IndexIn(state, x, y);
    return i < 0 ? FoodState::Normal : state[static_cast<std::size_t>(i)];
}

// Set the state before a new counter or time: a later change to another state wipes them. Going
// from Decay to Bomb, for example, clears the counter but leaves the bomb time.
void GridData::SetState(int x, int y, FoodState foodState) {
    const long i = IndexIn(state, x, y);
    if (i < 0) return;
    state[static_cast<std::size_t>(i)] = foodState;
    // A decaying cell keeps its counter and a bomb its time; every other state clears both.
    if (foodState != FoodState::Decay) SetDecayCount(x, y, 0);
    if (foodState != FoodState::Bomb) SetBombTime(x, y, 0.0f);
}

int GridData::GetDecayCount(int x, int y) const {
    const long i = IndexIn(decayCount, x, y);
    return i < 0 ? 0 : decayCount[static_cast<std::size_t>(i)];
}

void GridData::SetDecayCount(int x, int y, int count) {
    const long i = IndexIn(decayCount, x, y);
    if (i >= 0) decayCount[static_cast<std::size_t>(i)] = count;
}

float GridData::GetBombTime(int x, int y) const {
    const long i = IndexIn(bombTime, x, y);
    return i < 0 ? 0.0f : bombTime[static_cast<std::size_t>(i)];
}

void GridData::SetBombTime(int x, int y, float time) {
    const long i = IndexIn(bombTime, x, y);
    if (i >= 0) bombTime[static_cast<std::size_t>(i)] = time;
}

// Looks at the food array only; the other three may still be short and then read as defaults.
bool GridData::IsInitialized() const { return CellCount() > 0 && grid.size() == CellCount(); }

void GridData::ClearGrid() {
    for (auto& f : grid) f = FoodType::None;
    for (auto& s : state) s = FoodState::Normal;
}

}  // namespace Quillmoor
