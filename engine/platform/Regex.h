#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// PCRE2's handle type, kept out of every includer.
struct pcre2_real_code_8;

namespace Velm {

struct RegexOptions {
    bool caseInsensitive = false;
    // ^ and $ also match at every line feed inside the subject.
    bool multiline = false;
    // . also matches a line feed.
    bool dotAll = false;
};

struct RegexGroup {
    bool matched = false;
    std::size_t offset = 0;  // byte offset in the subject
    std::string text;
};

struct RegexMatch {
    bool success = false;
    // groups[0] is the whole match; unset groups have matched == false.
    std::vector<RegexGroup> groups;

    explicit operator bool() const { return success; }
    // Text of a group, empty when it did not take part or does not exist.
    std::string Group(std::size_t index) const;
};

// A compiled Perl-compatible regular expression on PCRE2, 8-bit code units in UTF mode: patterns
// and subjects are UTF-8, and \A, \z, \Z and $ (which also matches before a final line feed) keep
// their Perl meaning. A subject that is not valid UTF-8 is matched as far as it is valid and never
// raises an error.
//
// A pattern that does not compile is logged with the offset of the fault; the object is then
// invalid, matches nothing and Replace returns the subject unchanged. Nothing here throws.
// A compiled Regex may be shared between threads for matching.
class Regex {
public:
    explicit Regex(std::string_view pattern, RegexOptions options = {});
    ~Regex();
    Regex(Regex&& other) noexcept;
    Regex& operator=(Regex&& other) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    bool IsValid() const { return code_ != nullptr; }
    const std::string& Pattern() const { return pattern_; }
    // Why the pattern did not compile, and where (a byte offset into the pattern).
    const std::string& ErrorMessage() const { return error_; }
    std::size_t ErrorOffset() const { return errorOffset_; }

    // Number of capturing groups in the pattern, and the index of a named group (-1 when none).
    std::size_t GroupCount() const;
    int GroupIndex(std::string_view name) const;

    bool IsMatch(std::string_view subject, std::size_t startOffset = 0) const;
    RegexMatch Match(std::string_view subject, std::size_t startOffset = 0) const;
    // Replaces the first or every match. In `replacement`, $1, ${1}, ${name} insert groups and $$ is
    // a dollar sign. A replacement that does not parse leaves the subject unchanged (logged).
    std::string Replace(std::string_view subject, std::string_view replacement, bool all = true) const;

    // One-off helper that compiles on each call.
    static bool IsMatch(std::string_view subject, std::string_view pattern, RegexOptions options);

private:
    std::string pattern_;
    std::string error_;
    std::size_t errorOffset_ = 0;
    pcre2_real_code_8* code_ = nullptr;
};

}  // namespace Velm
