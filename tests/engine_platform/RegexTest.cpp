/*
 * Runs Regex against tables of pattern, subject and expected outcome, covering matching, captured
 * groups and replacement. A pattern is compiled when a Regex is constructed, and the same object
 * then answers every query. Offsets into a subject count bytes, while the patterns themselves see
 * whole UTF-8 characters. The last tests cover a pattern that fails to compile, which matches
 * nothing and replaces nothing, and a compiled pattern handed from one object to another.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Regex.h"

using namespace Velm;

TEST(RegexTest, PerlSemanticsTable) {
    struct Case {
        const char* pattern;
        RegexOptions options;
        std::string subject;
        bool matches;
    };
    const RegexOptions none{};
    const RegexOptions caseless{.caseInsensitive = true};
    const RegexOptions multiline{.multiline = true};
    // Inside the second class | is a plain character, so "x|y.z" passes. The + asks for at least
    // one character after the first, so "A" fails. "Jo\n" passes because \s takes the line feed.
    const char* name = R"(^[A-z][A-z|\.|\s]+$)";
    // The alternation lets a leading 0 stand only by itself: in "04.99" the 0 matches, then \.
    // meets 4 and fails. Ending in \z instead of $ is what refuses "4.99\n".
    const char* price = R"(\A(?:0|[1-9][0-9]*)\.[0-9]{2}\z)";
    const Case cases[] = {
        // Anchors: \z is the very end, \Z and $ also match before one final line feed.
        {R"(\Afoo\z)", none, "foo", true},
        {R"(\Afoo\z)", none, "foo\n", false},
        {R"(\Afoo\Z)", none, "foo\n", true},
        {R"(\Afoo\Z)", none, "foo\n\n", false},
        {"^foo$", none, "foo\n", true},
        {"^foo$", none, "foo\n\n", false},
        {"^foo$", none, "x\nfoo\ny", false},
        {"^foo$", multiline, "x\nfoo\ny", true},
        {R"(\Afoo)", multiline, "x\nfoo", false},
        // Case and UTF-8: one character is one code point, case folding covers non-ASCII letters.
        {"^ÄPFEL$", caseless, "äpfel", true},
        {"^ÄPFEL$", none, "äpfel", false},
        {"^.$", none, "é", true},
        {"^..$", none, "é", false},
        {"^\\w+$", none, "Zoë", false},  // \w is ASCII unless Unicode properties are asked for
        {"b", none, "a\xFF" "b", true},  // broken UTF-8 in the subject is stepped over
        {"\xFF", none, "a", false},      // and in the pattern it is a compile error
        // The leaderboard name rule: [A-z] takes [ \ ] ^ _ and ` too.
        {name, none, "Ann", true},
        {name, none, "Mary Jane", true},
        {name, none, "A", false},
        {name, none, "Jo\n", true},
        {name, none, "a_b", true},
        {name, none, "x|y.z", true},
        {name, none, "1ab", false},
        {name, none, "Zoë", false},
        // Prices: whole units without leading zeros and exactly two decimals.
        {price, none, "4.99", true},
        {price, none, "0.99", true},
        {price, none, "0.00", true},
        {price, none, "04.99", false},
        {price, none, "4.9", false},
        {price, none, "4.990", false},
        {price, none, ".99", false},
        {price, none, "4,99", false},
        {price, none, "4.99\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on \"" + c.subject + "\"");
        const Regex regex(c.pattern, c.options);
        EXPECT_EQ(regex.IsMatch(c.subject), c.matches);
        // The static form must agree with the compiled object on each row, including the pattern
        // that does not compile. It takes the subject first and the pattern second, the reverse of
        // the order in Case.
        EXPECT_EQ(Regex::IsMatch(c.subject, c.pattern, c.options), c.matches);
    }
}

TEST(RegexTest, MatchGivesGroupsWithOffsets) {
    // Groups are numbered by their opening parenthesis and (?: ) takes no number: name is 1, the
    // digits are 2 and the optional x is 3.
    const Regex regex(R"((?<name>[^|]+)\|(\d+)(?:\|(x))?)");
    ASSERT_TRUE(regex.IsValid());
    EXPECT_EQ(regex.GroupCount(), 3u);
    EXPECT_EQ(regex.GroupIndex("name"), 1);
    EXPECT_EQ(regex.GroupIndex("nope"), -1);

    // The optional tail needs an x after the second bar but finds 0, so the match ends after "30"
    // and group 3 stays unset.
    const RegexMatch match = regex.Match("Zoë|30|0");
    ASSERT_TRUE(match);
    ASSERT_EQ(match.groups.size(), 4u);
    EXPECT_EQ(match.Group(0), "Zoë|30");
    EXPECT_EQ(match.Group(1), "Zoë");
    EXPECT_EQ(match.groups[2].text, "30");
    EXPECT_EQ(match.groups[2].offset, 5u);  // bytes: "Zoë" is four
    EXPECT_FALSE(match.groups[3].matched);
    // An unset group and a number beyond the last group both read as empty text; only the matched
    // flag tells an unset group from one that captured nothing.
    EXPECT_EQ(match.Group(3), "");
    EXPECT_EQ(match.Group(9), "");

    // Byte 4 is the b. A search from the start would have found "a|1" first.
    const RegexMatch later = regex.Match("a|1 b|2|x", 4);
    ASSERT_TRUE(later);
    EXPECT_EQ(later.Group(1), "b");
    EXPECT_EQ(later.Group(3), "x");
    EXPECT_FALSE(regex.Match("no bar here"));
    EXPECT_FALSE(regex.Match("a|1", 100));
}

TEST(RegexTest, ReplaceTable) {
    struct Case {
        const char* pattern;
        std::string subject;
        const char* replacement;
        bool all;
        std::string expected;
    };
    // "x*" matches the empty text before a, b and c and at the end, hence four dashes. In a
    // replacement $$ stands for one dollar sign.
    const Case cases[] = {
        {R"(\d+)", "a1b22c333", "#", true, "a#b#c#"},
        {R"(\d+)", "a1b22c333", "#", false, "a#b22c333"},
        {R"((\w+)@(\w+))", "ann@home bob@work", "$2:$1", true, "home:ann work:bob"},
        {R"((?<user>\w+)@)", "ann@home", "${user} at ", true, "ann at home"},
        {"x*", "abc", "-", true, "-a-b-c-"},
        {".", "é!", "?", true, "??"},
        {"z", "abc", "Q", true, "abc"},
        {"a", "banana", "$$", true, "b$n$n$"},
        {R"(\s+$)", "trim me  \n", "", true, "trim me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Regex(c.pattern).Replace(c.subject, c.replacement, c.all), c.expected);
    }
    // A long result is not cut short.
    EXPECT_EQ(Regex("a").Replace(std::string(1000, 'a'), "bcd"), [] {
        // A thousand one-byte matches grow into 3000 bytes, three times the subject.
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "bcd";
        return s;
    }());
}

TEST(RegexTest, InvalidPatternIsLoggedWithItsOffsetAndMatchesNothing) {
    // The capture has to exist before the Regex, since compiling the pattern is what reports the
    // error.
    LogCapture log;
    const Regex regex("ab(cd");
    EXPECT_FALSE(regex.IsValid());
    // The pattern is five bytes long, so offset 5 is its end, where the closing parenthesis is
    // found missing.
    EXPECT_EQ(regex.ErrorOffset(), 5u);
    EXPECT_FALSE(regex.ErrorMessage().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ab(cd"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "offset 5"));
    // The subject equals the pattern's text, so this also rules out falling back to a literal
    // comparison.
    EXPECT_FALSE(regex.IsMatch("ab(cd"));
    EXPECT_FALSE(regex.Match("abcd"));
    EXPECT_EQ(regex.Replace("abcd", "x"), "abcd");
    EXPECT_EQ(regex.GroupCount(), 0u);

    // This pattern compiles but has no group 9, so the failure comes from Replace and is logged as
    // a warning, not an error.
    const Regex unknownGroup("a");
    EXPECT_EQ(unknownGroup.Replace("abc", "$9"), "abc");  // a bad replacement leaves the text alone
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "could not replace"));
}

TEST(RegexTest, MovedRegexKeepsWorking) {
    Regex first(R"(\d)");
    Regex second = std::move(first);
    EXPECT_TRUE(second.IsMatch("a1"));
    // Assignment replaces a pattern that is already compiled. "a1" holds no x, so the match below
    // succeeds only if the old pattern is gone.
    Regex third("x");
    third = std::move(second);
    EXPECT_TRUE(third.IsMatch("a1"));
    EXPECT_EQ(third.Pattern(), R"(\d)");
}
