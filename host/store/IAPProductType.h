/*
 * Tells products that can be bought repeatedly from one-time purchases.
 */
#pragma once

namespace OrvexSDK {

enum class IAPProductType { Consumable = 0, NonConsumable = 1 };

}  // namespace OrvexSDK
