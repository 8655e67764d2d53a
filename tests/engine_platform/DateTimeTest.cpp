/*
 * Checks DateTime as an instant paired with a kind, UTC or local, that decides how its fields and
 * text are shown. The tests build values from fields, Unix time or ISO 8601 text, and compare them
 * through their Unix time and their printed form. The fixture holds a fixed local zone, on which
 * the expected offsets and hours depend. It also clears the replaced clock after each test,
 * because that override is state shared by the whole process.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/platform/DateTime.h"
#include "support/LocalZone.h"

using namespace Velm;

namespace {

// Central European rules: daylight saving starts on the last Sunday of March and ends on the last
// Sunday of October.
class DateTimeTest : public ::testing::Test {
protected:
    // Runs even when a test stops at a failed ASSERT, so a fixed clock does not leak into the next
    // test.
    void TearDown() override { DateTime::SetNowOverride(std::nullopt); }

private:
    // Held as a member, so the zone lasts from before the test body until after TearDown.
    VelmTest::LocalZone zone_;
};

}  // namespace

TEST_F(DateTimeTest, LocalAndUtcFieldsOfOneInstant) {
    const std::optional<DateTime> claim = DateTime::FromLocal(2024, 3, 7, 9, 5, 2);
    ASSERT_TRUE(claim);
    // 09:05:02 at one hour ahead of UTC is 08:05:02Z.
    EXPECT_EQ(claim->UnixSeconds(), 1709798702);
    EXPECT_EQ(claim->GetKind(), DateTime::Kind::Local);
    EXPECT_EQ(claim->Year(), 2024);
    EXPECT_EQ(claim->Month(), 3);
    EXPECT_EQ(claim->Day(), 7);
    EXPECT_EQ(claim->Hour(), 9);
    EXPECT_EQ(claim->Minute(), 5);
    EXPECT_EQ(claim->Second(), 2);
    EXPECT_EQ(claim->DayOfWeek(), 4);  // a Thursday
    EXPECT_EQ(claim->UtcOffsetSeconds(), 3600);
    EXPECT_EQ(claim->ToIso8601(), "2024-03-07T09:05:02+01:00");

    const DateTime utc = claim->ToUtc();
    // Equality compares the instant, not the kind: the two values show different hours.
    EXPECT_EQ(utc, *claim);
    EXPECT_EQ(utc.Hour(), 8);
    EXPECT_EQ(utc.ToIso8601(), "2024-03-07T08:05:02Z");
    // The offset belongs to the date, not to today: March gives +01:00 and July gives +02:00.
    EXPECT_EQ(DateTime::FromLocal(2024, 7, 1, 12)->ToIso8601(), "2024-07-01T12:00:00+02:00");
}

TEST_F(DateTimeTest, UnixTimeConversions) {
    EXPECT_EQ(DateTime::FromUnixSeconds(0).ToIso8601(), "1970-01-01T00:00:00Z");
    EXPECT_EQ(DateTime::FromUnixSeconds(-1).ToIso8601(), "1969-12-31T23:59:59Z");
    EXPECT_EQ(DateTime::FromUnixSeconds(951868799).ToIso8601(), "2000-02-29T23:59:59Z");
    EXPECT_EQ(DateTime::FromUnixMilliseconds(1709798702250).ToIso8601(), "2024-03-07T08:05:02.250Z");
    // Seconds round down, not towards zero: one millisecond before the epoch lies in second -1,
    // where plain division would give 0.
    EXPECT_EQ(DateTime::FromUnixMilliseconds(-1).UnixSeconds(), -1);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(-1).UnixMilliseconds(), -1);
    EXPECT_EQ(DateTime::FromUtc(2000, 2, 29, 23, 59, 59)->UnixSeconds(), 951868799);
    EXPECT_EQ(DateTime::FromUtc(1970, 1, 1)->DayOfWeek(), 4);
}

TEST_F(DateTimeTest, ImpossibleFieldsAreRefused) {
    EXPECT_FALSE(DateTime::FromLocal(2023, 2, 29));
    EXPECT_TRUE(DateTime::FromLocal(2024, 2, 29));
    EXPECT_FALSE(DateTime::FromLocal(2024, 4, 31));
    EXPECT_FALSE(DateTime::FromLocal(2024, 13, 1));
    EXPECT_FALSE(DateTime::FromLocal(2024, 0, 1));
    EXPECT_FALSE(DateTime::FromUtc(2024, 1, 1, 24));
    EXPECT_FALSE(DateTime::FromUtc(2024, 1, 1, 0, 60));
    EXPECT_FALSE(DateTime::FromUtc(2024, 1, 1, 0, 0, -1));
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
    EXPECT_FALSE(DateTime::FromUtc(1900, 2, 29));
}

TEST_F(DateTimeTest, Iso8601Parsing) {
    struct Case {
        const char* text;
        std::int64_t unixMilliseconds;
        DateTime::Kind kind;
    };
    // The first four rows are one instant in different spellings. A numeric offset fixes the
    // instant, yet the result is of local kind; text without an offset is read in the local zone.
    // Digits beyond milliseconds are cut off, so .123456 gives 123. A bare date means local
    // midnight, which here is 23:00 UTC the day before.
    const Case cases[] = {
        {"2024-03-07T08:05:02Z", 1709798702000, DateTime::Kind::Utc},
        {"2024-03-07T09:05:02+01:00", 1709798702000, DateTime::Kind::Local},
        {"2024-03-07T03:05:02-0500", 1709798702000, DateTime::Kind::Local},
        {"2024-03-07T09:05:02", 1709798702000, DateTime::Kind::Local},
        {"2024-03-07 09:05:02.25", 1709798702250, DateTime::Kind::Local},
        {"2024-03-07T08:05:02.123456Z", 1709798702123, DateTime::Kind::Utc},
        {"2024-03-07T09:05", 1709798700000, DateTime::Kind::Local},
        {"2024-03-07", 1709766000000, DateTime::Kind::Local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DateTime> parsed = DateTime::ParseIso8601(c.text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->UnixMilliseconds(), c.unixMilliseconds);
        EXPECT_EQ(parsed->GetKind(), c.kind);
    }
    // The whole text must match: one-digit months, a trailing space, a dot without digits and an
    // offset of 24 hours are refused.
    for (const char* bad : {"", "2024", "2024-3-7", "2024-02-30", "2024-13-01T00:00Z", "2024-03-07T25:00",
                            "2024-03-07T09:05:02+1", "2024-03-07T09:05:02 ", "2024-03-07X09:05", "2024:3:7:9:5:2",
                            "2024-03-07T09:05:02.", "2024-03-07T09:05:02+24:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DateTime::ParseIso8601(bad));
    }
}

TEST_F(DateTimeTest, TextRoundTrips) {
    // The values include an instant before the epoch with a fraction (1969-12-30T23:59:59.999Z),
    // the moment summer time starts in 2024 (01:00 UTC on 31 March), and the start of 2100, beyond
    // signed 32-bit seconds.
    for (const std::int64_t ms : {0LL, 1709798702000LL, 1709798702250LL, -86400001LL, 1711846800000LL, 4102444800000LL}) {
        SCOPED_TRACE(ms);
        for (const DateTime::Kind kind : {DateTime::Kind::Utc, DateTime::Kind::Local}) {
            const DateTime original = DateTime::FromUnixMilliseconds(ms, kind);
            const std::optional<DateTime> back = DateTime::ParseIso8601(original.ToIso8601());
            ASSERT_TRUE(back) << original.ToIso8601();
            EXPECT_EQ(*back, original);
            // The text has to carry the kind too: "Z" comes back as UTC and a numeric offset as
            // local.
            EXPECT_EQ(back->GetKind(), kind);
        }
    }
}

TEST_F(DateTimeTest, ArithmeticIsOnTheInstant) {
    const DateTime claim = *DateTime::FromLocal(2024, 3, 7, 9, 5, 2);
    EXPECT_EQ(claim.AddHours(10).SecondsSince(claim), 36000.0);
    // The sign follows the order: measured from a point 25 hours later, the result is -25 * 3600.
    EXPECT_EQ(claim.SecondsSince(claim.AddHours(25)), -90000.0);
    EXPECT_EQ(claim.AddSeconds(0.5).SecondsSince(claim), 0.5);
    EXPECT_EQ(claim.AddMinutes(-1).Minute(), 4);
    EXPECT_LT(claim, claim.AddSeconds(0.001));

    // One day across the change to summer time is 24 hours, so the clock reads an hour later.
    const DateTime beforeChange = *DateTime::FromLocal(2024, 3, 30, 12);
    // 12:00+01:00 plus 24 hours is 13:00+02:00.
    const DateTime dayLater = beforeChange.AddDays(1);
    EXPECT_EQ(dayLater.Day(), 31);
    EXPECT_EQ(dayLater.Hour(), 13);
    EXPECT_EQ(dayLater.GetKind(), DateTime::Kind::Local);
    EXPECT_EQ(dayLater.SecondsSince(beforeChange), 86400.0);
    // A local time inside the skipped hour is moved past the gap.
    EXPECT_EQ(DateTime::FromLocal(2024, 3, 31, 2, 30)->Hour(), 3);
}

TEST_F(DateTimeTest, NowCanBeFixedForTests) {
    const DateTime fixed = *DateTime::FromLocal(2024, 3, 7, 9, 5, 2);
    DateTime::SetNowOverride(fixed);
    EXPECT_TRUE(DateTime::HasNowOverride());
    EXPECT_EQ(DateTime::Now(), fixed);
    EXPECT_EQ(DateTime::Now().GetKind(), DateTime::Kind::Local);
    EXPECT_EQ(DateTime::Now().Hour(), 9);
    // One override drives both clocks; they return the same instant with different kinds.
    EXPECT_EQ(DateTime::UtcNow(), fixed);
    EXPECT_EQ(DateTime::UtcNow().GetKind(), DateTime::Kind::Utc);

    // A new override replaces the old one without clearing it first.
    DateTime::SetNowOverride(fixed.AddHours(25));
    EXPECT_EQ(DateTime::Now().SecondsSince(fixed), 90000.0);

    DateTime::SetNowOverride(std::nullopt);
    EXPECT_FALSE(DateTime::HasNowOverride());
    // Back on the real clock, which is past March 2024.
    EXPECT_GT(DateTime::Now(), fixed);
    const auto system = std::time(nullptr);
    // The two clocks are read one after the other, so a few seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(DateTime::UtcNow().UnixSeconds()), static_cast<double>(system), 5.0);
}
