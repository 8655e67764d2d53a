/*
 * Prepares everything customers need in a scene. It gives the pools their templates for customers
 * and order entries, then creates the CustomerManager with the four points customers move between.
 * The points are children of the manager's object, so they live as long as it does.
 */
#include "app/templates/customers/Customers.h"

#include "app/templates/customers/CustomerLayout.h"
#include "app/templates/customers/CustomerTemplate.h"
#include "app/templates/customers/FoodItemTemplate.h"
#include "engine/core/GameObject.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerManager.h"
#include "game/customers/FoodItemController.h"
#include "game/pools/PoolManager.h"

namespace Quillmoor {
namespace {

Velm::Transform& Point(Velm::GameObject& parent, const char* name, Velm::Vector3 position) {
    auto& point = Velm::GameObject::Create(name, &parent.transform());
    // This sets the world position, after parenting, so the layout's coordinates hold wherever the
    // parent stands.
    point.transform().SetPosition(position);
    return point.transform();
}

}  // namespace

CustomerManager& BuildCustomers(PoolManager& pools, Velm::Transform* parent) {
    // The templates are set before the manager exists, so the pools can already supply customers
    // when it starts.
    pools.listCustomerController.SetTemplate(CustomerTemplate());
    pools.listFoodItemController.SetTemplate(FoodItemTemplate());

    auto& object = Velm::GameObject::Create("CustomerManager", parent);
    auto& manager = object.AddComponent<CustomerManager>();
    manager.customerInitPos = &Point(object, "CustomerInitPos", CustomerLayout::InitPoint);
    manager.customerExitPos = &Point(object, "CustomerExitPos", CustomerLayout::ExitPoint);
    manager.customerFirstPos = &Point(object, "CustomerFirstPos", CustomerLayout::FirstPoint);
    manager.customerSecondPos = &Point(object, "CustomerSecondPos", CustomerLayout::SecondPoint);
    return manager;
}

}  // namespace Quillmoor
