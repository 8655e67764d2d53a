/*
 * Converts between instants, counted in microseconds since 1970, and calendar fields or ISO 8601
 * text. UTC dates are computed here with integer arithmetic, while local ones go through mktime
 * and localtime_r and so follow the system's zone rules. Fields does the splitting for the field
 * getters and for ToIso8601, and the parser builds its result through FromLocal or FromUtc. The
 * current time comes from the system clock unless the process-wide override is set.
 */
#include "engine/platform/DateTime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Velm {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

std::atomic<bool> overrideSet{false};
std::atomic<std::int64_t> overrideMicros{0};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down: year -1
    // gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, 0 for 1 March. The factor 153 / 5 reproduces the month lengths:
    // 1 April gives (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year of the era.
    // For day 0, doe is 135080 and (135080 - 92 + 3 - 0) / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the following calendar year: day 0 gives 369 + 4 * 400 + 1 =
    // 1970.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be within 1 to 12, as it indexes the table.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

bool ValidFields(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // The month is checked before DaysInMonth uses it, so this order matters. A leap second,
    // written as second 60, is refused.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 &&
           millisecond <= 999;
}

// Rounds down where plain division rounds towards zero. One millisecond before 1970 is -1000
// microseconds, which gives second -1 and leaves millisecond 999, not a negative remainder.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::int64_t SystemMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Reads exactly `count` digits at `pos`.
bool Digits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    // `pos` moves only when all digits were read; `value` may have changed even on failure.
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

}  // namespace

DateTime DateTime::Now() { return UtcNow().ToLocal(); }

DateTime DateTime::UtcNow() {
    return DateTime(overrideSet.load() ? overrideMicros.load() : SystemMicros(), Kind::Utc);
}

void DateTime::SetNowOverride(std::optional<DateTime> now) {
    if (now) {
        // The time is stored before the flag, so a thread that sees the flag turn on does not read
        // the initial 0.
        overrideMicros.store(now->micros_);
        overrideSet.store(true);
    } else {
        overrideSet.store(false);
    }
}

bool DateTime::HasNowOverride() { return overrideSet.load(); }

DateTime DateTime::FromUnixSeconds(std::int64_t seconds, Kind kind) { return DateTime(seconds * kMicrosPerSecond, kind); }

DateTime DateTime::FromUnixMilliseconds(std::int64_t milliseconds, Kind kind) {
    return DateTime(milliseconds * 1000, kind);
}

std::optional<DateTime> DateTime::FromUtc(int year, int month, int day, int hour, int minute, int second,
                                          int millisecond) {
    if (!ValidFields(year, month, day, hour, minute, second, millisecond)) return std::nullopt;
    const std::int64_t seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                                 hour * 3600 + minute * 60 + second;
    return DateTime(seconds * kMicrosPerSecond + millisecond * 1000, Kind::Utc);
}

std::optional<DateTime> DateTime::FromLocal(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    if (!ValidFields(year, month, day, hour, minute, second, millisecond)) return std::nullopt;
    std::tm fields{};
    // struct tm counts years from 1900 and months from 0.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;  // let the zone rules decide
    // Within years 1 to 9999 a 64-bit time_t cannot overflow, so -1 is an instant like any other.
    const std::time_t seconds = std::mktime(&fields);
    return DateTime(static_cast<std::int64_t>(seconds) * kMicrosPerSecond + millisecond * 1000, Kind::Local);
}

DateTime::CalendarFields DateTime::Fields() const {
    CalendarFields f;
    const std::int64_t seconds = FloorDiv(micros_, kMicrosPerSecond);
    f.millisecond = static_cast<int>((micros_ - seconds * kMicrosPerSecond) / 1000);
    // localtime_r supplies the fields and the offset in force at that instant. Should it fail, the
    // UTC split below is used and the offset stays 0.
    if (kind_ == Kind::Local) {
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm local{};
        if (localtime_r(&t, &local)) {
            f.year = local.tm_year + 1900;
            f.month = local.tm_mon + 1;
            f.day = local.tm_mday;
            f.hour = local.tm_hour;
            f.minute = local.tm_min;
            f.second = local.tm_sec;
            f.weekday = local.tm_wday;
            f.offsetSeconds = static_cast<int>(local.tm_gmtoff);
            return f;
        }
    }
    // Rounding the days down keeps `rest` within 0 to 86399 before 1970 too: second -1 is day -1
    // with rest 86399, that is 23:59:59.
    const std::int64_t days = FloorDiv(seconds, 86400);
    const std::int64_t rest = seconds - days * 86400;
    CivilFromDays(days, f.year, f.month, f.day);
    f.hour = static_cast<int>(rest / 3600);
    f.minute = static_cast<int>(rest / 60 % 60);
    f.second = static_cast<int>(rest % 60);
    // The remainder lies between -6 and 6, and adding 11 makes it positive: day 0 gives 11 % 7 =
    // 4, day -1 gives 10 % 7 = 3, a Wednesday.
    f.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return f;
}

std::int64_t DateTime::UnixSeconds() const { return FloorDiv(micros_, kMicrosPerSecond); }

std::int64_t DateTime::UnixMilliseconds() const { return FloorDiv(micros_, 1000); }

DateTime DateTime::AddSeconds(double seconds) const {
    // Rounds to the nearest microsecond, so fractions such as 0.1 do not lose one to truncation.
    return DateTime(micros_ + static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond)), kind_);
}

double DateTime::SecondsSince(const DateTime& earlier) const {
    return static_cast<double>(micros_ - earlier.micros_) / kMicrosPerSecond;
}

std::string DateTime::ToIso8601() const {
    const CalendarFields f = Fields();
    char text[48];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                          f.second);
    std::string result(text, static_cast<std::size_t>(n));
    if (f.millisecond != 0) {
        n = std::snprintf(text, sizeof text, ".%03d", f.millisecond);
        result.append(text, static_cast<std::size_t>(n));
    }
    if (kind_ == Kind::Utc) return result + "Z";
    const int offset = f.offsetSeconds;
    const int magnitude = offset < 0 ? -offset : offset;
    // The sign is written apart from the magnitude, so the minutes stay positive: -12600 seconds
    // gives "-03:30".
    n = std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    return result + std::string(text, static_cast<std::size_t>(n));
}

std::optional<DateTime> DateTime::ParseIso8601(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fractionMicros = 0;
    // Each bounds check stands before the character it guards, and the || chain stops at the first
    // mismatch.
    if (!Digits(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' || !Digits(text, pos, 2, month) ||
        pos >= text.size() || text[pos++] != '-' || !Digits(text, pos, 2, day))
        return std::nullopt;
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') return std::nullopt;
        ++pos;
        if (!Digits(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':' || !Digits(text, pos, 2, minute))
            return std::nullopt;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!Digits(text, pos, 2, second)) return std::nullopt;
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                std::size_t digits = 0;
                // The first digit after the point is worth 100000 microseconds: ".25" adds 200000
                // + 50000. After six digits the scale is 0, so further digits are accepted but add
                // nothing.
                std::int64_t scale = 100000;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    if (scale > 0) fractionMicros += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
            }
        }
    }
    // Both ways out below depend on this check; with it passed, FromUtc cannot come back empty and
    // `utc` may be dereferenced.
    if (!ValidFields(year, month, day, hour, minute, second, 0)) return std::nullopt;

    // Nothing after the date or time means local time; a bare date becomes local midnight.
    if (pos == text.size()) {
        const std::optional<DateTime> local = FromLocal(year, month, day, hour, minute, second);
        if (!local) return std::nullopt;
        return DateTime(local->micros_ + fractionMicros, Kind::Local);
    }
    int offsetSeconds = 0;
    Kind kind = Kind::Local;
    if ((text[pos] == 'Z' || text[pos] == 'z') && pos + 1 == text.size()) {
        kind = Kind::Utc;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int offsetHours = 0, offsetMinutes = 0;
        if (!Digits(text, pos, 2, offsetHours)) return std::nullopt;
        // The colon and the minutes are optional, so "+05:30", "+0530" and "+05" are all read.
        if (pos < text.size() && text[pos] == ':') ++pos;
        if (pos < text.size() && !Digits(text, pos, 2, offsetMinutes)) return std::nullopt;
        if (pos != text.size() || offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    const std::optional<DateTime> utc = FromUtc(year, month, day, hour, minute, second);
    // The fields were read as if they were UTC, so the offset is taken away: 10:00+02:00 is the
    // instant 08:00 UTC.
    return DateTime(utc->micros_ + fractionMicros - static_cast<std::int64_t>(offsetSeconds) * kMicrosPerSecond, kind);
}

}  // namespace Velm
