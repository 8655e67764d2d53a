#pragma once

#include <stdexcept>
#include <string>

namespace OrvexSDK {

// A file that cannot be read or written.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace OrvexSDK
