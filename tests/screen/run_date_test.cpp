#include "screen/run_date.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Case {
  std::string_view current_date;  // YYYYMMDDhhmmsscc and five more characters
  std::string_view day_name, date, time;
};

TEST(RunDate, ShowsWeekdayDateAndTimeOfTheCurrentDateText) {
  constexpr Case cases[] = {
      {"201203070905030000000", "WEDNESDAY", " 3/07/2012", " 9:05:03"},
      // One week, to place every name of the weekday table.
      {"201203051200000000000", "MONDAY   ", " 3/05/2012", "12:00:00"},
      {"201203061200000000000", "TUESDAY  ", " 3/06/2012", "12:00:00"},
      {"201203081200000000000", "THURSDAY ", " 3/08/2012", "12:00:00"},
      {"201203091200000000000", "FRIDAY   ", " 3/09/2012", "12:00:00"},
      {"201203101200000000000", "SATURDAY ", " 3/10/2012", "12:00:00"},
      {"201203111200000000000", "SUNDAY   ", " 3/11/2012", "12:00:00"},
      // Midnight, the last second of a day, a two-digit month and the first day number.
      {"201203070000000000000", "WEDNESDAY", " 3/07/2012", " 0:00:00"},
      {"201212312359599900000", "MONDAY   ", "12/31/2012", "23:59:59"},
      {"201212010805070000000", "SATURDAY ", "12/01/2012", " 8:05:07"},
      {"201210011000000000000", "MONDAY   ", "10/01/2012", "10:00:00"},
      {"160101010000000000000", "MONDAY   ", " 1/01/1601", " 0:00:00"},
      // Only the first 14 characters count.
      {"20120307090503479876X", "WEDNESDAY", " 3/07/2012", " 9:05:03"},
      // A text with no valid date has day number 0, which falls on the Sunday.
      {"000000000000000000000", "SUNDAY   ", " 0/00/0000", " 0:00:00"},
      {"201202300905030000000", "SUNDAY   ", " 2/30/2012", " 9:05:03"},
  };
  for (const Case& c : cases) {
    const screen::RunDate run = screen::run_date_from(standard::Text<21>(c.current_date));
    EXPECT_EQ(run.day_name.view(), c.day_name) << c.current_date;
    EXPECT_EQ(run.date.view(), c.date) << c.current_date;
    EXPECT_EQ(run.time.view(), c.time) << c.current_date;
  }
}

TEST(WeekdayNumber, RunsFromMondayOneToSundaySeven) {
  struct Number {
    std::uint32_t day_number;
    std::uint8_t weekday;
  };
  constexpr Number numbers[] = {{1, 1}, {6, 6}, {7, 7}, {8, 1}, {14, 7}, {150181, 3}, {0, 7}};
  for (const Number& n : numbers) EXPECT_EQ(screen::weekday_number(n.day_number), n.weekday) << n.day_number;
}

// The clock is read once: the result is that of a reading just before or just after.
TEST(TakeRunDate, IsTheRunDateOfTheClock) {
  const screen::RunDate before = screen::run_date_from(standard::current_date_and_time());
  const screen::RunDate taken = screen::take_run_date();
  const screen::RunDate after = screen::run_date_from(standard::current_date_and_time());
  EXPECT_TRUE(taken == before || taken == after) << taken.day_name.view() << taken.date.view() << taken.time.view();
}

}  // namespace
