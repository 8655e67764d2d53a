/*
 * Checks the SHA-256 functions against known digests and each other, and the shape of generated
 * GUIDs. The raw digest, the two hex spellings and the general hex encoder must agree for the same
 * input.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/platform/Crypto.h"

using namespace Velm;

TEST(CryptoTest, Sha256KnownVectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The inputs range from empty to a million bytes, enough to cross many 64-byte blocks. The
    // single zero byte needs an explicit length, because a plain literal would end at it and
    // become the empty input.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string("\0", 1), "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        EXPECT_EQ(Crypto::Sha256Hex(c.input), c.digest);
        // The uppercase form is derived from the same digest, so the two functions can differ in
        // letter case alone.
        std::string upper = c.digest;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Crypto::Sha256HexUpper(c.input), upper);
    }
}

TEST(CryptoTest, DigestOfUtf8BytesGivesFolderStyleName) {
    // A user id's UTF-8 bytes, as 64 uppercase hex digits, and the 8-digit prefix used in logs.
    const std::string id = "player-ü";
    const std::string hex = Crypto::Sha256HexUpper(id);
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    const Crypto::Sha256Digest digest = Crypto::Sha256(id);
    // Four bytes make eight hex digits, which must equal the start of the full text.
    EXPECT_EQ(Crypto::HexEncode(std::span(digest).first(4), true), hex.substr(0, 8));
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    EXPECT_EQ(Crypto::Sha256(bytes), Crypto::Sha256("abc"));
}

TEST(CryptoTest, GuidsAreRandomVersion4InLowercaseHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string guid = Crypto::NewGuid();
        ASSERT_EQ(guid.size(), 32u) << guid;
        ASSERT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
        // Digit 12 holds the version. Digit 16 holds the variant, whose top bits are 10, which
        // leaves 8, 9, a or b.
        EXPECT_EQ(guid[12], '4') << guid;
        EXPECT_NE(std::string("89ab").find(guid[16]), std::string::npos) << guid;
        seen.insert(guid);
    }
    // The set drops duplicates, so a smaller size would mean a repeated GUID.
    EXPECT_EQ(seen.size(), 2000u);
}
