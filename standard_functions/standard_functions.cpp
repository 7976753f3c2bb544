/*
 * Turns calendar dates into day numbers, digit texts into numbers and the system clock into a
 * 21-character text. The clock is read, broken down to local time and handed to
 * date_and_time_text, which overwrites a row of zeros field by field. Bad dates and digit texts
 * come back as 0 or as no value; they do not stop the program.
 */
#include "standard_functions/standard_functions.h"

#include <time.h>

namespace standard {
namespace {

constexpr bool is_leap_year(std::uint32_t year) {
  return (modulo(year, 4) == 0 && modulo(year, 100) != 0) || modulo(year, 400) == 0;
}

constexpr Table<std::uint8_t, 12> days_of_month{{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

constexpr std::uint32_t days_in_month(std::uint32_t year, std::uint32_t month) {
  if (month == 2 && is_leap_year(year)) return 29;
  return days_of_month[month];
}

// Copies a run of digits into the text from a position counted from 1.
template <std::size_t Width, std::size_t Digits>
constexpr void place(Text<Width>& text, std::size_t position, const Text<Digits>& digits) {
  for (std::size_t i = 1; i <= Digits; ++i) text.set(position + i - 1, digits.at(i));
}

// The clock's fields are never negative; a negative one is written as 0.
constexpr std::uint32_t unsigned_field(int value) { return value < 0 ? 0 : static_cast<std::uint32_t>(value); }

}  // namespace

std::optional<std::uint32_t> number_from_digits(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  std::uint32_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return number;
}

std::uint32_t day_number(std::uint32_t date) {
  if (date < 16010101 || date > 99991231) return 0;
  const std::uint32_t year = date / 10000;
  const std::uint32_t month = modulo(date / 100, 100);
  const std::uint32_t day = modulo(date, 100);
  // The month is tested before days_in_month is called, because its table lookup stops the program
  // for a month outside 1 to 12.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return 0;

  // Whole years since 1601, each with its leap day by the Gregorian rule.
  const std::uint32_t years = year - 1601;
  // For 2000-03-01, years is 399: 145635 + 99 - 3 + 0 = 145731 days. January and leap February add
  // 60 and the day 1, giving 145792.
  std::uint32_t days = years * 365 + years / 4 - years / 100 + years / 400;
  for (std::uint32_t earlier = 1; earlier < month; ++earlier) days += days_in_month(year, earlier);
  return days + day;
}

Text<date_and_time_width> date_and_time_text(const std::tm& local_time, std::uint32_t nanoseconds) {
  // The fields below fill places 1 to 16; the last five keep these zeros.
  Text<date_and_time_width> text("000000000000000000000");
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  place(text, 1, digits_of<4>(unsigned_field(local_time.tm_year + 1900)));
  place(text, 5, digits_of<2>(unsigned_field(local_time.tm_mon + 1)));
  place(text, 7, digits_of<2>(unsigned_field(local_time.tm_mday)));
  place(text, 9, digits_of<2>(unsigned_field(local_time.tm_hour)));
  place(text, 11, digits_of<2>(unsigned_field(local_time.tm_min)));
  place(text, 13, digits_of<2>(unsigned_field(local_time.tm_sec)));
  // Whole division cuts and never rounds up: 999 999 999 gives 99, so two digits are enough.
  place(text, 15, digits_of<2>(nanoseconds / 10'000'000));
  return text;
}

Text<date_and_time_width> current_date_and_time() {
  timespec now{};
  std::tm local_time{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local_time) == nullptr)
    return Text<date_and_time_width>("000000000000000000000");
  return date_and_time_text(local_time, static_cast<std::uint32_t>(now.tv_nsec));
}

}  // namespace standard
