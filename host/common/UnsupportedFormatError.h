#pragma once

#include <stdexcept>
#include <string>

namespace OrvexSDK {

// A document of a version this build cannot read.
class UnsupportedFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace OrvexSDK
