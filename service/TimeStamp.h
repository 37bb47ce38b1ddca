#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "service/ToolboxError.h"

namespace furnish {

// A wall-clock date and time of the device's time zone, to the millisecond.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Unix time stamps in milliseconds, as the service writes them, and local dates. Local dates are
// converted with the time-zone rules in force on that date (daylight saving included), so a stamp
// taken in summer reads back as the summer wall-clock time.
class TimeStamp {
public:
    // Milliseconds since 1970-01-01 00:00:00 UTC, truncated toward zero to whole seconds.
    static std::int64_t GetTimeStamp(std::chrono::system_clock::time_point time);
    // The same for a local date, converted to UTC first.
    static ToolboxResult<std::int64_t> GetTimeStamp(const LocalDateTime& local);
    // The local date and time of a stamp in milliseconds (decimal, an optional sign).
    static ToolboxResult<LocalDateTime> StampToDateTime(std::string_view timeStamp);
    // The stamp in milliseconds, in decimal, of a local date and time.
    static ToolboxResult<std::string> DateTimeToStamp(const LocalDateTime& local);
};

}  // namespace furnish
