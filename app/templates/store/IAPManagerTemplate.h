#pragma once

namespace Velm {
class GameObject;
}

namespace OrvexSDK {
class IAPManager;
}

namespace Quillmoor {

// The shipped catalogue, among the packaged files.
inline constexpr const char* kShippedCatalogFile = "config/store_catalog.json";

// The store catalogue on `object`: the five pack pictures and the shipped catalogue's text.
OrvexSDK::IAPManager& AddIAPManager(Velm::GameObject& object);

}  // namespace Quillmoor
