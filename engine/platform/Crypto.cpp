/*
 * Hashes data with SHA-256, writes bytes as hex and draws random bytes and GUIDs, all on
 * libcrypto. The hex digests and the GUID end in HexEncode, and the GUID takes its bytes from
 * RandomBytes. A failed hash or a GUID without randomness ends the process, while RandomBytes
 * reports failure and leaves the decision to its caller.
 */
#include "engine/platform/Crypto.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/random.h>

#include "engine/core/Log.h"

namespace Velm {
namespace {

// Takes the oldest entry off this thread's OpenSSL error queue, so a second call gives the next
// error or "unknown error".
std::string OpenSslError() {
    const unsigned long code = ERR_get_error();
    if (code == 0) return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// from `done`. On false, errno still holds the reason for RandomBytes to log.
bool KernelRandom(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Crypto::Sha256Digest Crypto::Sha256(std::span<const std::uint8_t> bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        // Only a broken libcrypto gets here; an all-zero digest would silently collide.
        Log::Error("SHA-256 failed: " + OpenSslError());
        std::abort();
    }
    return digest;
}

Crypto::Sha256Digest Crypto::Sha256(std::string_view bytes) {
    return Sha256(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string Crypto::Sha256Hex(std::string_view bytes) { return HexEncode(Sha256(bytes), false); }

std::string Crypto::Sha256HexUpper(std::string_view bytes) { return HexEncode(Sha256(bytes), true); }

std::string Crypto::HexEncode(std::span<const std::uint8_t> bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

bool Crypto::RandomBytes(std::span<std::uint8_t> out) {
    // RAND_bytes takes its length as an int, so a longer span goes straight to the kernel.
    if (out.size() <= static_cast<std::size_t>(INT_MAX) && RAND_bytes(out.data(), static_cast<int>(out.size())) == 1)
        return true;
    Log::Error("Secure random source failed: " + OpenSslError() + "; reading the kernel's generator");
    if (KernelRandom(out)) return true;
    Log::Error(std::string("Kernel random generator failed: ") + std::strerror(errno));
    return false;
}

std::string Crypto::NewGuid() {
    std::array<std::uint8_t, 16> bytes{};
    if (!RandomBytes(bytes)) {
        // An identifier that is not random could collide with another player's; stopping is the
        // only honest answer when the system has no randomness at all.
        Log::Error("No secure random source: cannot make a GUID");
        std::abort();
    }
    // The low four bits stay random: 0xB7 becomes 0x47, which makes the 13th hex digit a 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // The low six bits stay random: 0xF3 becomes 0xB3.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return HexEncode(bytes, false);
}

}  // namespace Velm
