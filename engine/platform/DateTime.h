#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velm {

// An instant, held as microseconds since the Unix epoch, together with whether its calendar
// fields are read in the local time zone or in UTC. Arithmetic is on the instant: AddDays(1) is
// exactly 86400 seconds later, also across a daylight-saving change.
class DateTime {
public:
    enum class Kind { Utc, Local };

    DateTime() = default;  // the Unix epoch, UTC

    // The current time, or the fixed time set with SetNowOverride.
    static DateTime Now();  // local
    static DateTime UtcNow();

    static DateTime FromUnixSeconds(std::int64_t seconds, Kind kind = Kind::Utc);
    static DateTime FromUnixMilliseconds(std::int64_t milliseconds, Kind kind = Kind::Utc);
    // Calendar fields in the local zone or in UTC; nothing when a field is out of range or the day
    // does not exist in that month (30 February). A local time skipped by a daylight-saving change
    // is moved forward by the size of the gap.
    static std::optional<DateTime> FromLocal(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0);
    static std::optional<DateTime> FromUtc(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int millisecond = 0);

    // Reads "YYYY-MM-DD", "YYYY-MM-DDThh:mm[:ss[.fraction]]" (a space may stand for the T) with an
    // optional "Z" or "+hh:mm" / "-hhmm" offset. Without an offset the time is local; with "Z" the
    // result is UTC; with another offset it is that instant, read in local time.
    static std::optional<DateTime> ParseIso8601(std::string_view text);
    // "2024-03-07T09:05:02Z" for UTC, "2024-03-07T09:05:02+01:00" for local time; milliseconds are
    // added (".250") only when they are not zero.
    std::string ToIso8601() const;

    std::int64_t UnixSeconds() const;  // rounded down
    std::int64_t UnixMilliseconds() const;
    std::int64_t UnixMicroseconds() const { return micros_; }
    Kind GetKind() const { return kind_; }

    DateTime ToLocal() const { return DateTime(micros_, Kind::Local); }
    DateTime ToUtc() const { return DateTime(micros_, Kind::Utc); }

    int Year() const { return Fields().year; }
    int Month() const { return Fields().month; }  // 1 to 12
    int Day() const { return Fields().day; }      // 1 to 31
    int Hour() const { return Fields().hour; }
    int Minute() const { return Fields().minute; }
    int Second() const { return Fields().second; }
    int Millisecond() const { return Fields().millisecond; }
    int DayOfWeek() const { return Fields().weekday; }  // 0 = Sunday
    // Offset of this instant's fields from UTC in seconds (0 for UTC).
    int UtcOffsetSeconds() const { return Fields().offsetSeconds; }

    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
    DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
    DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }
    // this − earlier, in seconds with fractions.
    double SecondsSince(const DateTime& earlier) const;

    // Comparisons are on the instant alone.
    bool operator==(const DateTime& other) const { return micros_ == other.micros_; }
    std::strong_ordering operator<=>(const DateTime& other) const { return micros_ <=> other.micros_; }

    // Fixes the clock for tests: Now() and UtcNow() return this instant until it is cleared with
    // std::nullopt. Process-wide.
    static void SetNowOverride(std::optional<DateTime> now);
    static bool HasNowOverride();

private:
    struct CalendarFields {
        int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0, weekday = 4;
        int offsetSeconds = 0;
    };

    DateTime(std::int64_t micros, Kind kind) : micros_(micros), kind_(kind) {}
    CalendarFields Fields() const;

    std::int64_t micros_ = 0;
    Kind kind_ = Kind::Utc;
};

}  // namespace Velm
