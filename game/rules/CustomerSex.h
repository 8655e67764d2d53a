/*
 * Gives a customer's sex a fixed 32-bit value, 0 or 1.
 */
#pragma once

#include <cstdint>

namespace Quillmoor {

enum class CustomerSex : std::int32_t { Male = 0, Female = 1 };

}  // namespace Quillmoor
