#pragma once

namespace Velm {
class Transform;
}

namespace Quillmoor {

class CustomerManager;
class PoolManager;

// The customers of the game scene: the customer manager with its entry, exit and two serving
// points (below parent, or at the root of the scene being built), and the customer and
// order-entry templates given to the pools. The session's customerManager is the result.
CustomerManager& BuildCustomers(PoolManager& pools, Velm::Transform* parent = nullptr);

}  // namespace Quillmoor
