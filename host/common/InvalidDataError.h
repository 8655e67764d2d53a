#pragma once

#include <stdexcept>
#include <string>

namespace OrvexSDK {

// A document that is well-formed but does not hold what it must.
class InvalidDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace OrvexSDK
