#pragma once
// The weekday, date and time at which the program started, as the screen's header
// shows them. They are taken from the clock once, at start-up, and never refreshed.

#include <cstdint>

#include "standard_functions/fields.h"
#include "standard_functions/standard_functions.h"

namespace screen {

struct RunDate {
  standard::Text<9> day_name;  // "WEDNESDAY", "SUNDAY   "
  standard::Text<10> date;     // month/day/year, the month's leading zero a space: " 3/07/2012"
  standard::Text<8> time;      // hours:minutes:seconds, the hour's leading zero a space: " 9:05:03"

  friend bool operator==(const RunDate&, const RunDate&) = default;
};

// Weekday 1 (Monday) to 7 (Sunday) of a day number. Day 1 is a Monday, so a remainder of 0
// by 7 is a Sunday; day number 0, which stands for no valid date, is therefore a Sunday too.
std::uint8_t weekday_number(std::uint32_t day_number);

// The header fields for a current-date text (YYYYMMDDhhmmss...; only the first 14
// characters are used). The digits are shown as they stand in the text.
RunDate run_date_from(const standard::Text<standard::date_and_time_width>& current_date);

// Reads the clock once and gives the header fields for that moment.
RunDate take_run_date();

}  // namespace screen
