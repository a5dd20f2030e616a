#pragma once
// A calendar date and wall-clock time to the millisecond, without a time zone (local time as the
// player's phone shows it). Years 1..9999.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class DateTime {
public:
    DateTime() = default;  // 0001-01-01 00:00:00
    /// nullopt when a field is out of range (month 13, 25:00:00, February 30th...).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0);
    /// Accepts "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd" and ISO 8601
    /// ("yyyy-MM-ddTHH:mm:ss[.fff][Z|+hh:mm|+hhmm|+hh]", or - for +; a zone suffix is accepted and
    /// the wall-clock time kept as written), as the date library reads them (so a one-digit month,
    /// day or hour passes too). Surrounding spaces are ignored; anything else is refused.
    static std::optional<DateTime> Parse(std::string_view text);
    /// The current local date and time.
    static DateTime Now();

    DateTime AddSeconds(double seconds) const;
    /// Pattern letters: yyyy MM dd HH mm ss fff (also single-letter M d H m s without padding);
    /// other characters are copied. Text in single quotes is copied as it stands.
    std::string Format(std::string_view pattern = "yyyy-MM-dd HH:mm:ss") const;

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;

    /// Milliseconds since 0001-01-01 00:00:00.
    int64_t ticks() const { return ms_; }
    auto operator<=>(const DateTime&) const = default;

private:
    explicit DateTime(int64_t ms) : ms_(ms) {}
    int64_t ms_ = 0;
};

}  // namespace Engine
