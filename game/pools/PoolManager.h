#pragma once

#include "engine/core/Component.h"
#include "game/pools/ObjectPool.h"
#include "game/rules/FoodType.h"

namespace Quillmoor {

class CellController;
class CoolerController;
class CustomerController;
class DisruptorController;
class FoodController;
class FoodItemController;
class GridCornerController;
class GridStraightController;
class HammerController;

// Reusable copies of the game scene's recurring objects, one pool per kind. Each operation
// returns a hidden object for the caller to place, show and set up; hiding it gives it back.
class PoolManager : public Velm::Component {
public:
    static PoolManager* Instance;

    ObjectPool<HammerController> listHammerController;
    ObjectPool<CoolerController> listCoolerController;
    ObjectPool<DisruptorController> listDisruptorController;
    ObjectPool<FoodController> listFoodControlller;
    ObjectPool<GridStraightController> listGridStraightControlller;
    ObjectPool<GridCornerController> listGridCornerControlller;
    ObjectPool<CellController> listCellControlller;
    ObjectPool<CustomerController> listCustomerController;
    ObjectPool<FoodItemController> listFoodItemController;

    HammerController* GetHammerController();
    CoolerController* GetCoolerController();
    DisruptorController* GetDisruptorController();
    // A hidden piece of that food that is not waiting in the board's queue, or a new one (which
    // keeps the template's food type until the caller sets it).
    FoodController* GetFoodControlller(FoodType foodType);
    GridStraightController* GetGridStraightControlller();
    GridCornerController* GetGridCornerControlller();
    CellController* GetCellControlller();
    CustomerController* GetCustomerController();
    FoodItemController* GetFoodItemControlller();

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Quillmoor
