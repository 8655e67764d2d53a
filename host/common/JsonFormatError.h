#pragma once

#include <stdexcept>
#include <string>

namespace OrvexSDK {

// Text that is not the JSON document it must be.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace OrvexSDK
