/*
 * Turns a current-date text into the weekday, date and time of the screen's header. take_run_date
 * reads the clock and passes the text to run_date_from, which cuts it at fixed offsets. The first
 * eight characters also become a day number, from which weekday_number picks the name. Date and
 * time are copied as characters, so an invalid date still appears as given, beside SUNDAY.
 */
#include "screen/run_date.h"

#include <string_view>

namespace screen {
namespace {
using namespace std::literals;

constexpr standard::Table<standard::Text<9>, 7> weekday_names{
    {"MONDAY"sv, "TUESDAY"sv, "WEDNESDAY"sv, "THURSDAY"sv, "FRIDAY"sv, "SATURDAY"sv, "SUNDAY"sv}};

// Writes characters into a field from a position counted from 1.
template <std::size_t Width>
void place(standard::Text<Width>& field, std::size_t position, std::string_view characters) {
  for (std::size_t i = 0; i < characters.size(); ++i) field.set(position + i, characters[i]);
}

}  // namespace

std::uint8_t weekday_number(std::uint32_t day_number) {
  const std::uint32_t weekday = standard::store_in_digits(standard::remainder(day_number, 7), 1);
  // The names are indexed from 1, so 0 must become 7: day 10 leaves 3, WEDNESDAY; day 14 leaves 0,
  // SUNDAY.
  return static_cast<std::uint8_t>(weekday == 0 ? 7 : weekday);
}

RunDate run_date_from(const standard::Text<standard::date_and_time_width>& current_date) {
  const std::string_view text = current_date.view();
  const std::string_view year = text.substr(0, 4);
  const std::string_view month = text.substr(4, 2);
  const std::string_view day = text.substr(6, 2);
  const std::string_view hours = text.substr(8, 2);
  const std::string_view minutes = text.substr(10, 2);
  const std::string_view seconds = text.substr(12, 2);

  // A date text that holds no number reads as day number 0, as any other invalid date.
  const std::uint32_t day_number = standard::day_number(standard::number_from_digits(text.substr(0, 8)).value_or(0));

  RunDate run{};
  run.day_name = weekday_names[weekday_number(day_number)];

  const standard::Text<2> month_shown = standard::zero_suppressed(month);
  // The slashes hold positions 3 and 6, so the parts go in at 1, 4 and 7: "20251109" gives
  // "11/09/2025".
  run.date = "  /  /    "sv;
  place(run.date, 1, month_shown.view());
  place(run.date, 4, day);
  place(run.date, 7, year);

  const standard::Text<2> hours_shown = standard::zero_suppressed(hours);
  run.time = "  :  :  "sv;
  place(run.time, 1, hours_shown.view());
  place(run.time, 4, minutes);
  place(run.time, 7, seconds);
  return run;
}

RunDate take_run_date() { return run_date_from(standard::current_date_and_time()); }

}  // namespace screen
