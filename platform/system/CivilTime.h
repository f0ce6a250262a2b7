#pragma once

#include <cstdint>

// A count of seconds read as a date and a time of day on the proleptic Gregorian calendar.
namespace platform::system {

struct CivilTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 3; // 0 Monday to 6 Sunday
};

// Seconds since 1970-01-01 00:00:00, negative before it.
CivilTime CivilFromSeconds(std::int64_t seconds);

} // namespace platform::system
