#include "engine/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <sstream>
#include <vector>

#include <date/date.h>
#include <fmt/format.h>

namespace Engine {

namespace {
constexpr int64_t kMsPerDay = 86'400'000;

// Days from 0001-01-01 for a proleptic Gregorian date.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    auto days = sys_days(year_month_day(year(y), month(m), day(d))).time_since_epoch().count();
    auto origin = sys_days(year_month_day(year(1), month(1), day(1))).time_since_epoch().count();
    return days - origin;
}

std::chrono::year_month_day CivilFromDays(int64_t days) {
    using namespace std::chrono;
    auto origin = sys_days(year_month_day(year(1), month(1), day(1)));
    return year_month_day(origin + std::chrono::days(days));
}

constexpr int64_t kMaxMs = 3'155'378'975'999'999;  // 9999-12-31 23:59:59.999

// The forms Parse accepts, as the date library spells them: the date alone, or with the time of
// day after a space or a 'T', optionally with seconds and a zone ("Z", +hh:mm, +hhmm or +hh).
const std::vector<std::string>& Forms() {
    static const std::vector<std::string> forms = [] {
        std::vector<std::string> out{"%Y-%m-%d"};
        for (const char* separator : {" ", "T"})
            for (const char* time : {"%H:%M:%S", "%H:%M"})
                for (const char* zone : {"", "Z", "%Ez", "%z"})
                    out.push_back(std::string("%Y-%m-%d") + separator + time + zone);
        return out;
    }();
    return forms;
}

// The whole text read in one form, or nullopt. Seconds with a fraction need the finer duration.
// GCC 12 takes the library's seconds, written before they are read, for maybe uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <class Duration>
std::optional<date::local_time<Duration>> ReadWhole(std::string_view text, const std::string& form) {
    std::istringstream in{std::string(text)};
    date::local_time<Duration> t;
    in >> date::parse(form, t);
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return t;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::optional<DateTime> FromLocal(date::local_time<std::chrono::milliseconds> t) {
    const auto day = date::floor<date::days>(t);
    const date::year_month_day ymd{day};
    const date::hh_mm_ss<std::chrono::milliseconds> time{t - day};
    return DateTime::FromParts(
        static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
        static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(time.hours().count()),
        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
        static_cast<int>(time.subseconds().count()));
}
}  // namespace

std::optional<DateTime> DateTime::FromParts(int y, int mo, int d, int h, int mi, int s, int ms) {
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59 || ms < 0 || ms > 999)
        return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(mo), std::chrono::day(d)};
    if (!ymd.ok()) return std::nullopt;
    int64_t days = DaysFromCivil(y, mo, d);
    return DateTime(days * kMsPerDay + ((h * 60 + mi) * 60 + s) * 1000LL + ms);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    for (const std::string& form : Forms()) {
        if (auto t = ReadWhole<std::chrono::seconds>(text, form)) return FromLocal(*t);
        if (form.find("%S") == std::string::npos) continue;
        if (auto t = ReadWhole<std::chrono::milliseconds>(text, form)) return FromLocal(*t);
    }
    return std::nullopt;
}

DateTime DateTime::Now() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    auto dt = FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec > 59 ? 59 : local.tm_sec, ms < 0 ? 0 : ms);
    return dt ? *dt : DateTime();
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (!std::isfinite(seconds)) return *this;
    double shifted = static_cast<double>(ms_) + std::round(seconds * 1000.0);
    // Clamped to the representable years rather than wrapping around.
    if (shifted < 0) shifted = 0;
    if (shifted > static_cast<double>(kMaxMs)) shifted = static_cast<double>(kMaxMs);
    return DateTime(static_cast<int64_t>(shifted));
}

int DateTime::year() const {
    return static_cast<int>(CivilFromDays(ms_ / kMsPerDay).year());
}
int DateTime::month() const {
    return static_cast<int>(static_cast<unsigned>(CivilFromDays(ms_ / kMsPerDay).month()));
}
int DateTime::day() const {
    return static_cast<int>(static_cast<unsigned>(CivilFromDays(ms_ / kMsPerDay).day()));
}
int DateTime::hour() const {
    return static_cast<int>(ms_ % kMsPerDay / 3'600'000);
}
int DateTime::minute() const {
    return static_cast<int>(ms_ % 3'600'000 / 60'000);
}
int DateTime::second() const {
    return static_cast<int>(ms_ % 60'000 / 1000);
}
int DateTime::millisecond() const {
    return static_cast<int>(ms_ % 1000);
}

std::string DateTime::Format(std::string_view pattern) const {
    std::string out;
    auto pad = [&out](int v, size_t width) { fmt::format_to(std::back_inserter(out), "{:0{}}", v, width); };
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            size_t end = pattern.find('\'', i + 1);
            if (end == std::string_view::npos) end = pattern.size();
            out += pattern.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        switch (c) {
            case 'y':
                pad(run <= 2 ? year() % 100 : year(), run <= 2 ? 2 : run);
                break;
            case 'M':
                pad(month(), run);
                break;
            case 'd':
                pad(day(), run);
                break;
            case 'H':
                pad(hour(), run);
                break;
            case 'm':
                pad(minute(), run);
                break;
            case 's':
                pad(second(), run);
                break;
            case 'f':
                pad(millisecond() / (run >= 3 ? 1 : run == 2 ? 10 : 100), run >= 3 ? 3 : run);
                break;
            default:
                out.append(run, c);
        }
        i += run;
    }
    return out;
}

}  // namespace Engine
