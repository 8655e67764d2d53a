// Compiles a pattern once with PCRE2 and runs the compiled code for matching and replacing, with
// match data created afresh in each call so that const calls share nothing they write to. A null
// code_ marks a pattern that did not compile or an object that was moved from, and the methods
// test for it before they touch PCRE2. The code unit width has to be defined before pcre2.h is
// included, because it decides which functions the unsuffixed names stand for.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/platform/Regex.h"

#include <pcre2.h>
#include <utility>

#include "engine/core/Log.h"

namespace Velm {
namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    // PCRE2 returns a negative length for a code it has no text for, so the bare number is
    // reported instead.
    if (length < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// The view need not end in a zero, so the length has to travel with this pointer.
PCRE2_SPTR Units(std::string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }

// Owns a match block sized from the pattern, which gives the offset vector a pair for the whole
// match and for every capturing group.
class MatchData {
public:
    explicit MatchData(const pcre2_code* code) : data_(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data_); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* Get() const { return data_; }

private:
    pcre2_match_data* data_;
};

// Runs one match; a negative result other than "no match" is logged and read as no match.
int Run(const pcre2_code* code, const std::string& pattern, std::string_view subject, std::size_t start,
        pcre2_match_data* data) {
    // A start past the end is an ordinary miss, without a warning. A start equal to the size still
    // runs, since a pattern may match the empty string there.
    if (start > subject.size()) return PCRE2_ERROR_NOMATCH;
    const int rc = pcre2_match(code, Units(subject), subject.size(), start, 0, data, nullptr);
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH)
        Log::Warning("Regex \"" + pattern + "\" failed while matching: " + ErrorText(rc));
    return rc;
}

}  // namespace

// An empty result does not tell a group that matched nothing from one that took no part; the
// group's matched flag does.
std::string RegexMatch::Group(std::size_t index) const {
    return index < groups.size() && groups[index].matched ? groups[index].text : std::string();
}

Regex::Regex(std::string_view pattern, RegexOptions options) : pattern_(pattern) {
    // MATCH_INVALID_UTF: a subject with broken UTF-8 is matched around the broken bytes instead
    // of making every match fail with an error.
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (options.caseInsensitive) flags |= PCRE2_CASELESS;
    if (options.multiline) flags |= PCRE2_MULTILINE;
    if (options.dotAll) flags |= PCRE2_DOTALL;
    int errorCode = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(Units(pattern), pattern.size(), flags, &errorCode, &offset, nullptr);
    if (!code_) {
        error_ = ErrorText(errorCode);
        errorOffset_ = offset;
        Log::Error("Invalid regex \"" + pattern_ + "\" at offset " + std::to_string(offset) + ": " + error_);
        return;
    }
    // JIT is only a speed-up; where it is missing the interpreter runs the same pattern.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

// Freeing null does nothing, which covers failed patterns and moved-from objects.
Regex::~Regex() { pcre2_code_free(code_); }

Regex::Regex(Regex&& other) noexcept
    : pattern_(std::move(other.pattern_)),
      error_(std::move(other.error_)),
      errorOffset_(other.errorOffset_),
      code_(std::exchange(other.code_, nullptr)) {}

Regex& Regex::operator=(Regex&& other) noexcept {
    // Without this test a self-move would free code_ and then store the freed pointer again.
    if (this != &other) {
        pcre2_code_free(code_);
        pattern_ = std::move(other.pattern_);
        error_ = std::move(other.error_);
        errorOffset_ = other.errorOffset_;
        code_ = std::exchange(other.code_, nullptr);
    }
    return *this;
}

std::size_t Regex::GroupCount() const {
    if (!code_) return 0;
    uint32_t count = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    // The whole match is not counted: "(a)(b)?" gives 2, and Match adds one for group 0.
    return count;
}

int Regex::GroupIndex(std::string_view name) const {
    if (!code_) return -1;
    // The lookup by name takes no length, so it needs a zero-terminated copy.
    const std::string terminated(name);
    const int index = pcre2_substring_number_from_name(code_, Units(terminated));
    return index < 0 ? -1 : index;
}

bool Regex::IsMatch(std::string_view subject, std::size_t startOffset) const {
    if (!code_) return false;
    const MatchData data(code_);
    return Run(code_, pattern_, subject, startOffset, data.Get()) >= 0;
}

RegexMatch Regex::Match(std::string_view subject, std::size_t startOffset) const {
    RegexMatch result;
    if (!code_) return result;
    const MatchData data(code_);
    // The whole subject is passed along with the start, so lookbehind can see the text before it
    // and the offsets count from the subject's beginning.
    if (Run(code_, pattern_, subject, startOffset, data.Get()) < 0) return result;
    result.success = true;
    // Holds begin and end offsets in pairs. For "(a)(b)?" on "xa" they are 1, 2 for the match, 1,
    // 2 for the first group and two unset values for the second, which stays unmatched.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.Get());
    const std::size_t count = GroupCount() + 1;
    result.groups.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const PCRE2_SIZE begin = ovector[2 * i];
        const PCRE2_SIZE end = ovector[2 * i + 1];
        // An end before its begin is possible when \K is used in a lookahead; the unsigned
        // difference would wrap and copy the rest of the subject.
        if (begin == PCRE2_UNSET || end < begin) continue;
        result.groups[i] = RegexGroup{true, begin, std::string(subject.substr(begin, end - begin))};
    }
    return result;
}

std::string Regex::Replace(std::string_view subject, std::string_view replacement, bool all) const {
    if (!code_) return std::string(subject);
    const MatchData data(code_);
    uint32_t flags = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
    if (all) flags |= PCRE2_SUBSTITUTE_GLOBAL;
    // A first guess that many matches or long groups can exceed. Replacing each of ten "a" by ten
    // characters starts with 36 bytes but needs 101 with the terminating zero, so the second
    // attempt runs with exactly that.
    std::string output(subject.size() + replacement.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Goes in as the capacity and comes out as the length written, so each attempt sets it
        // again.
        PCRE2_SIZE length = output.size();
        const int rc = pcre2_substitute(code_, Units(subject), subject.size(), 0, flags, data.Get(), nullptr,
                                        Units(replacement), replacement.size(),
                                        reinterpret_cast<PCRE2_UCHAR*>(output.data()), &length);
        // The result is the number of replacements; zero is a success too, with the subject copied
        // to the output.
        if (rc >= 0) {
            output.resize(length);
            return output;
        }
        if (rc == PCRE2_ERROR_NOMEMORY && attempt == 0) {
            // OVERFLOW_LENGTH put the needed size (with its terminating zero) in `length`.
            output.assign(length, '\0');
            continue;
        }
        Log::Warning("Regex \"" + pattern_ + "\" could not replace with \"" + std::string(replacement) +
                     "\": " + ErrorText(rc));
        break;
    }
    return std::string(subject);
}

bool Regex::IsMatch(std::string_view subject, std::string_view pattern, RegexOptions options) {
    // An invalid pattern gives false and is logged again on every call.
    return Regex(pattern, options).IsMatch(subject);
}

}  // namespace Velm
