#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Velm {

// Digests and secure random values on OpenSSL's libcrypto.
class Crypto {
public:
    using Sha256Digest = std::array<std::uint8_t, 32>;

    static Sha256Digest Sha256(std::span<const std::uint8_t> bytes);
    static Sha256Digest Sha256(std::string_view bytes);
    // The digest as 64 hex digits, lower or upper case.
    static std::string Sha256Hex(std::string_view bytes);
    static std::string Sha256HexUpper(std::string_view bytes);

    static std::string HexEncode(std::span<const std::uint8_t> bytes, bool upperCase = false);

    // Fills `out` from the operating system's secure random source through OpenSSL. Should that
    // fail, the error is logged and the kernel's generator is read directly; false only when both
    // fail (then `out` must not be used).
    static bool RandomBytes(std::span<std::uint8_t> out);

    // A random (version 4) GUID as 32 lowercase hex digits without separators.
    static std::string NewGuid();
};

}  // namespace Velm
