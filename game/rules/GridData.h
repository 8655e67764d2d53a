#pragma once

#include <map>
#include <vector>

#include "game/rules/FoodState.h"
#include "game/rules/FoodType.h"

namespace Quillmoor {

// The food layout of a level. Cell (x, y) is entry x + y * gridWidth; row 0 is the bottom of the
// layout and row gridHeight - 1 its top, which the board takes first. An array that is shorter
// than gridWidth * gridHeight (a record whose arrays were never created) reads as empty.
class GridData {
public:
    int gridWidth = 6;
    int gridHeight = 8;
    std::vector<FoodType> grid;
    std::vector<FoodState> state;
    std::vector<int> decayCount;
    std::vector<float> bombTime;

    void InitializeGrid(int width, int height);
    FoodType GetFood(int x, int y) const;
    void SetFood(int x, int y, FoodType food);
    bool IsValidPosition(int x, int y) const;
    int GetTotalFoodCount() const;
    std::map<FoodType, int> GetFoodCounts() const;
    FoodState GetState(int x, int y) const;
    void SetState(int x, int y, FoodState foodState);
    int GetDecayCount(int x, int y) const;
    void SetDecayCount(int x, int y, int count);
    float GetBombTime(int x, int y) const;
    void SetBombTime(int x, int y, float time);
    bool IsInitialized() const;
    void ClearGrid();

    // gridWidth * gridHeight, 0 for a non-positive size.
    std::size_t CellCount() const;

private:
    // The entry index of a valid position that the array has room for, or -1.
    template <typename T>
    long IndexIn(const std::vector<T>& array, int x, int y) const;
};

}  // namespace Quillmoor
