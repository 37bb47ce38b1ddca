/*
 * Converts between millisecond stamps and local wall-clock dates through mktime and localtime_r.
 * Both conversions from a local date go through LocalSeconds, which checks the fields and yields
 * whole seconds; the callers scale these to milliseconds, and DateTimeToStamp also adds the
 * millisecond field. StampToDateTime goes the other way, refusing text that is not wholly a number
 * before it splits the value. Failures come back as a ToolboxError inside the result.
 */
#include "service/TimeStamp.h"

#include <charconv>
#include <ctime>
#include <limits>

namespace furnish {
namespace {

// The largest span the stamp text may stand for, in milliseconds (a 64-bit count of 100 ns ticks).
constexpr std::int64_t MaxMilliseconds = 922337203685477;

ToolboxError OutOfRange(std::string what) {
    return ToolboxError{ToolboxError::Kind::OutOfRange, std::move(what)};
}

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    out.append(text);
    out.push_back('\'');
    return out;
}

bool InYearRange(int year) {
    return year >= 1 && year <= 9999;
}

// Seconds since the epoch of a local wall-clock time, by the zone's rules for that date.
ToolboxResult<std::int64_t> LocalSeconds(const LocalDateTime& local) {
    // Checked up front because mktime carries fields that are out of range: month 13 would quietly
    // become January of the next year.
    if (!InYearRange(local.year) || local.month < 1 || local.month > 12 || local.day < 1 || local.day > 31 ||
        local.hour < 0 || local.hour > 23 || local.minute < 0 || local.minute > 59 || local.second < 0 ||
        local.second > 59 || local.millisecond < 0 || local.millisecond > 999)
        return OutOfRange("not a date and time between the years 1 and 9999");
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    fields.tm_year = local.year - 1900;
    fields.tm_mon = local.month - 1;
    fields.tm_mday = local.day;
    fields.tm_hour = local.hour;
    fields.tm_min = local.minute;
    fields.tm_sec = local.second;
    fields.tm_isdst = -1;  // let the zone's rules for that date decide
    // With a 64-bit time_t the years 1 to 9999 cannot overflow, so -1 is one second before the
    // epoch, not a failure.
    return std::int64_t(std::mktime(&fields));
}

}  // namespace

std::int64_t TimeStamp::GetTimeStamp(std::chrono::system_clock::time_point time) {
    // The cast cuts toward zero on both sides of the epoch: 1999 ms gives 1000, -1500 ms gives
    // -1000.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch());
    return seconds.count() * 1000;
}

ToolboxResult<std::int64_t> TimeStamp::GetTimeStamp(const LocalDateTime& local) {
    ToolboxResult<std::int64_t> seconds = LocalSeconds(local);
    if (!seconds) return seconds.Error();
    return seconds.Value() * 1000;
}

ToolboxResult<LocalDateTime> TimeStamp::StampToDateTime(std::string_view timeStamp) {
    std::string_view digits = timeStamp;
    // from_chars takes a minus sign but no plus, so one plus is removed. "+-5" keeps its plus and
    // is refused as NotANumber.
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    std::int64_t milliseconds = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);
    // Unread characters are tested before the range: too many digits followed by a letter is
    // NotANumber, while too many digits alone goes on to OutOfRange.
    if (digits.empty() || end != digits.data() + digits.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range))
        return ToolboxError{ToolboxError::Kind::NotANumber,
                            Quoted(timeStamp).append(" is not a decimal time stamp")};
    if (error == std::errc::result_out_of_range || milliseconds > MaxMilliseconds ||
        milliseconds < -MaxMilliseconds)
        return OutOfRange(Quoted(timeStamp).append(" is too large a time stamp"));
    std::int64_t seconds = milliseconds / 1000;
    std::int64_t rest = milliseconds % 1000;
    // Division cuts toward zero, so a stamp before the epoch can leave a negative rest. For -1,
    // seconds 0 and rest -1 become -1 and 999.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    const std::time_t when = std::time_t(seconds);
    std::tm fields{};
    if (!localtime_r(&when, &fields) || !InYearRange(fields.tm_year + 1900))
        return OutOfRange(Quoted(timeStamp).append(" is a time stamp outside the years 1 to 9999"));
    return LocalDateTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                         fields.tm_min,         fields.tm_sec,     int(rest)};
}

ToolboxResult<std::string> TimeStamp::DateTimeToStamp(const LocalDateTime& local) {
    ToolboxResult<std::int64_t> seconds = LocalSeconds(local);
    if (!seconds) return seconds.Error();
    std::int64_t milliseconds = seconds.Value() * 1000 + local.millisecond;
    if (milliseconds > MaxMilliseconds) milliseconds = MaxMilliseconds;
    if (milliseconds < -MaxMilliseconds) milliseconds = -MaxMilliseconds;
    return std::to_string(milliseconds);
}

}  // namespace furnish
