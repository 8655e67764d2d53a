#include <gtest/gtest.h>

#include <string>

#include "host/jni/JniString.h"

using OrvexSDK::JniString;

namespace {

TEST(JniStringTest, ConvertsUtf8AndUtf16BothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"Zo\u00eb", u"Zo\u00eb"},
        {"\u20ac", u"\u20ac"},
        {"\U0001F355", u"\U0001F355"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JniString::ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(JniString::ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(JniStringTest, MalformedTextBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"\xff", u"\ufffd"},                   // never a UTF-8 byte
        {"a\xe2\x82", u"a\ufffd"},             // cut short at the end
        {"\xe2\x82" "A", u"\ufffdA"},          // cut short before a plain character
        {"\xc0\xaf", u"\ufffd\ufffd"},         // overlong lead
        {"\xe0\x80\xaf", u"\ufffd"},           // overlong three-byte form
        {"\xed\xa0\x80", u"\ufffd"},           // a surrogate written as UTF-8
        {"\xf4\x90\x80\x80", u"\ufffd"},       // beyond U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(JniString::ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
    EXPECT_EQ(JniString::ToUtf8(u"a\xd800"), "a\xef\xbf\xbd");   // a lone high surrogate at the end
    EXPECT_EQ(JniString::ToUtf8(u"\xdc00x"), "\xef\xbf\xbdx");   // a lone low surrogate
}

}  // namespace
