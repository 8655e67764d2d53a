#pragma once

#include "host/store/RewardType.h"

namespace Quillmoor {

// What a store product or a daily reward grants; shared with the store catalogue.
using RewardType = OrvexSDK::RewardType;

}  // namespace Quillmoor
