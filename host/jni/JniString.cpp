/*
 * Converts text between UTF-8 and UTF-16 by decoding to code points, and moves it in and out of
 * Java strings as counted UTF-16 units. ToJava goes through ToUtf16 and FromJava through ToUtf8.
 * Malformed input never fails a conversion; it is replaced and decoding goes on behind it.
 */
#include "host/jni/JniString.h"

#include <vector>

#include "host/jni/JavaException.h"

namespace OrvexSDK {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate; ToUtf8 sees to both. For example
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::u16string JniString::ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, and four bytes give two.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // These defaults stand for a byte that cannot start a sequence (80 to C1, F5 to FF): one
        // replacement, one byte consumed.
        char32_t c = Replacement;
        std::size_t length = 1;
        std::size_t extra = 0;
        // The smallest code point that needs this sequence length; anything lower is an overlong
        // form. E0 80 80 decodes to 0, below 0x800, and is refused.
        char32_t min = 0;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, c = lead & 0x1F, min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, c = lead & 0x0F, min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, c = lead & 0x07, min = 0x10000;
        }
        if (extra > 0) {
            std::size_t k = 1;
            for (; k <= extra && i + k < utf8.size(); ++k) {
                const auto next = static_cast<unsigned char>(utf8[i + k]);
                if ((next & 0xC0) != 0x80) break;
                c = (c << 6) | (next & 0x3F);
            }
            // After a full sequence k is one past the last continuation byte. In E2 82 41 the loop
            // stops at k = 2, so two bytes become one replacement and 41 is still read as "A".
            if (k == extra + 1 && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
                length = extra + 1;
            } else {
                c = Replacement;
                length = k;  // the lead and the continuation bytes that belonged to it
            }
        }
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

std::string JniString::ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // Only a high unit directly followed by a low one forms a pair; D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. The extra increment skips the low unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, Replacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

jstring JniString::ToJava(JNIEnv* env, std::string_view utf8) {
    const std::u16string units = ToUtf16(utf8);
    // The length is passed explicitly, so a NUL inside the text does not end it.
    const jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!text) JavaException::ThrowIfPending(env);
    return text;
}

std::optional<std::string> JniString::FromJava(JNIEnv* env, jstring text) {
    if (!text) return std::nullopt;
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // Copies into our own buffer, so there is no pinned string to release afterwards.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return ToUtf8(units);
}

}  // namespace OrvexSDK
