#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace OrvexSDK {

// An operation that cannot run in the current state (no player, a dispatch that timed out, ...).
// Inner() holds the failure that caused it, when there was one.
class InvalidOperationError : public std::runtime_error {
public:
    explicit InvalidOperationError(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), inner_(std::move(inner)) {}
    const std::exception_ptr& Inner() const { return inner_; }

private:
    std::exception_ptr inner_;
};

}  // namespace OrvexSDK
