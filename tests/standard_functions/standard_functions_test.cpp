/*
 * Checks remainders, text reversal, character sets, day numbers, digit texts and date-and-time
 * texts against results worked out in advance. Most tests walk a local table of cases and stream
 * the input into the failure message, so a failing row names itself. The tests share no fixture,
 * and only the clock test changes process-wide state, the TZ variable, which it puts back. That
 * test also joins several functions: it cuts up the current date-and-time text and passes the
 * pieces through the digit reader and the day count.
 */
#include "standard_functions/standard_functions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {
using namespace std::literals;

// With unsigned operands the two functions must agree, so one expected column serves both: 4860 =
// 21 × 231 + 9. The largest operand, 3067671, is the last day number the DayNumber table accepts;
// its remainder by 7 is 5.
TEST(ModuloAndRemainder, GiveTheWholeNumberLeftOver) {
  struct Case {
    std::uint32_t a, b, expected;
  };
  constexpr Case cases[] = {
      {0, 10, 0}, {28, 10, 8}, {4860, 21, 9}, {9999, 21, 3}, {143, 10, 3},
      {15, 2, 1}, {14, 2, 0},  {20, 21, 20},  {21, 21, 0},   {3067671, 7, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(standard::modulo(c.a, c.b), c.expected) << c.a << " mod " << c.b;
    EXPECT_EQ(standard::remainder(c.a, c.b), c.expected) << c.a << " rem " << c.b;
  }
}

TEST(Reverse, WritesExactlyTheTextLengthBackToFront) {
  struct Case {
    std::string_view text, expected_area;
  };
  // The area starts as "########"; only the first text.size() places may change.
  constexpr Case cases[] = {
      {"1234", "4321####"}, {"7", "7#######"}, {"", "########"}, {"AB/C", "C/BA####"}, {"12345678", "87654321"},
  };
  for (const Case& c : cases) {
    std::array<char, 8> area{};
    // The filler occurs in no input, so a write past the text's length shows up when all eight
    // places are compared.
    area.fill('#');
    standard::reverse(c.text, area);
    EXPECT_EQ(std::string_view(area.data(), area.size()), c.expected_area) << c.text;
  }
}

// Four characters meet three places. EXPECT_EXIT runs the call in a child process, so exit status
// 70 does not end the test run, and matches the message against the child's standard error.
TEST(ReverseDeathTest, StopsWhenTheResultAreaIsTooShort) {
  std::array<char, 3> area{};
  EXPECT_EXIT(standard::reverse("1234", area), testing::ExitedWithCode(70),
              "run-time error 153: subscript out of range");
}

TEST(CharacterClassTest, IsTrueOnlyWhenEveryCharacterIsInTheSet) {
  constexpr standard::CharacterSet set{"/0123456789ABC"};
  // Empty text passes because no character in it fails. The row with the null byte needs its sv
  // suffix: a view made from a plain pointer would end before that byte and hold just "1", which
  // belongs to the set.
  struct Case {
    std::string_view text;
    bool expected;
  };
  // One case a line, so that each comment stays beside the case it explains.
  // clang-format off
  const Case cases[] = {
      {"", true},
      {"/", true},
      {"0A9/CB", true},
      {"0A9D", false},     // D is not in the set
      {"abc", false},      // no case folding
      {" 12", false},      // a space is a character like any other
      {"12 ", false},
      {"1\x80"sv, false},  // bytes above 127 are not members unless listed
      {"1\0"sv, false},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(standard::belongs_to_class(c.text, set), c.expected) << '"' << c.text << '"';
}

TEST(CharacterClassTest, TestsOnlyTheGivenLength) {
  constexpr standard::CharacterSet set{"0123456789"};
  constexpr std::string_view text = "123a";
  EXPECT_TRUE(standard::belongs_to_class(text.substr(0, 3), set));
  EXPECT_TRUE(standard::belongs_to_class(text.substr(0, 0), set));
  EXPECT_FALSE(standard::belongs_to_class(text, set));
}

TEST(CharacterSet, HoldsBytesAbove127WhenListed) {
  // Where char is signed, these two bytes are the negative values -23 and -1, so a lookup must not
  // use them unconverted as an index. The literal's own terminating null must not become a member
  // either.
  constexpr standard::CharacterSet set{"\xE9\xFF"};
  EXPECT_TRUE(set.contains('\xE9'));
  EXPECT_TRUE(set.contains('\xFF'));
  EXPECT_FALSE(set.contains('\xE8'));
  EXPECT_FALSE(set.contains('\0'));
}

TEST(DayNumber, CountsDaysFrom1601) {
  struct Case {
    std::uint32_t date, expected;
  };
  // 0 is the answer for anything without a day number, which is why counting starts at 1. For
  // 20000101: 399 years × 365 days + 96 leap days + 1 = 145732; 1700, 1800 and 1900 add no leap
  // day.
  constexpr Case cases[] = {
      {16010101, 1},
      {16011231, 365},
      {16020101, 366},
      {20000101, 145732},
      {20120102, 150116},
      {20120307, 150181},   // a Wednesday: 150181 = 7 × 21454 + 3
      {99991231, 3067671},  // the last date that has a day number
      // Outside the range of dates.
      {16001231, 0},
      {0, 0},
      {16010100, 0},
      {100000101, 0},
      // Not calendar dates.
      {20121301, 0},
      {20120001, 0},
      {20120100, 0},
      {20120431, 0},
      {20120132, 0},
      {19000229, 0},  // 1900 is a century not divisible by 400
      {20130229, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(standard::day_number(c.date), c.expected) << c.date;
}

TEST(DayNumber, NextDayIsOneMoreAcrossMonthsYearsAndLeapDays) {
  struct Case {
    std::uint32_t date, next;
  };
  constexpr Case cases[] = {
      {16010131, 16010201}, {16011231, 16020101}, {16040228, 16040229}, {16040229, 16040301}, {17000228, 17000301},
      {20000228, 20000229}, {20000229, 20000301}, {20120430, 20120501}, {20121231, 20130101}, {99991230, 99991231},
  };
  for (const Case& c : cases) {
    const std::uint32_t day = standard::day_number(c.date);
    // Stops here on 0, the mark of a refused date, since comparing its successor would then say
    // nothing about counting.
    ASSERT_NE(day, 0u) << c.date;
    EXPECT_EQ(standard::day_number(c.next), day + 1) << c.date << " then " << c.next;
  }
}

TEST(StoreInDigits, KeepsTheLowestDigits) {
  struct Case {
    std::uint32_t value;
    std::size_t digits;
    std::uint32_t expected;
  };
  // The result is the value modulo 10 to the power of the digits: 143 into 2 digits gives 43, and
  // 0 digits leave 0. From 10 digits on, the power exceeds 32 bits, and at 25 even 64 bits, yet
  // the value must come back whole.
  constexpr Case cases[] = {
      {10 - 0, 1, 0},
      {9, 1, 9},
      {10, 2, 10},
      {143, 2, 43},
      {4860, 3, 860},
      {7, 2, 7},
      {0, 1, 0},
      {123456, 0, 0},
      {4294967295u, 9, 294967295},
      {4294967295u, 10, 4294967295u},
      {4294967295u, 25, 4294967295u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(standard::store_in_digits(c.value, c.digits), c.expected) << c.value << " into " << c.digits << " digits";
}

TEST(DigitsOf, WritesExactlyThatManyDigitsWithLeadingZeros) {
  EXPECT_EQ(standard::digits_of<2>(7).view(), "07");
  EXPECT_EQ(standard::digits_of<2>(0).view(), "00");
  EXPECT_EQ(standard::digits_of<2>(16).view(), "16");
  EXPECT_EQ(standard::digits_of<4>(2012).view(), "2012");
  EXPECT_EQ(standard::digits_of<2>(123).view(), "23");  // only the lowest digits are kept
  EXPECT_EQ(standard::digits_of<1>(10).view(), "0");
}

TEST(ZeroSuppressed, ReplacesOnlyALeadingZeroByASpace) {
  struct Case {
    std::string_view digits, shown;
  };
  // Only the first place may turn blank, so "00" keeps its second zero and still shows a number.
  constexpr Case cases[] = {
      {"07", " 7"}, {"00", " 0"}, {"12", "12"}, {"10", "10"}, {"70", "70"}, {"09", " 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(standard::zero_suppressed(c.digits).view(), c.shown);
}

TEST(NumberFromDigits, ReadsOnlyDigitTexts) {
  EXPECT_EQ(standard::number_from_digits("20120307"), 20120307u);
  EXPECT_EQ(standard::number_from_digits("0042"), 42u);
  EXPECT_EQ(standard::number_from_digits("999999999"), 999999999u);
  EXPECT_EQ(standard::number_from_digits(""), std::nullopt);
  EXPECT_EQ(standard::number_from_digits("2012 307"), std::nullopt);
  EXPECT_EQ(standard::number_from_digits("-1"), std::nullopt);
  // Refused for its ten digits, although the value would fit in 32 bits; nine digits are still
  // read.
  EXPECT_EQ(standard::number_from_digits("1234567890"), std::nullopt);
}

TEST(DateAndTimeText, WritesEveryFieldZeroFilledToHundredthsThenFiveZeros) {
  std::tm time{};
  time.tm_year = 2012 - 1900;
  time.tm_mon = 2;  // March
  time.tm_mday = 7;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 3;
  EXPECT_EQ(standard::date_and_time_text(time, 40'000'000).view(), "201203070905030400000");
  // Nanoseconds are cut to hundredths, not rounded: 9'999'999 is just short of one hundredth and
  // gives 00, while 40'000'000 above gives 04.
  EXPECT_EQ(standard::date_and_time_text(time, 9'999'999).view(), "201203070905030000000");

  time.tm_year = 1999 - 1900;
  time.tm_mon = 11;  // December
  time.tm_mday = 31;
  time.tm_hour = 23;
  time.tm_min = 59;
  time.tm_sec = 59;
  EXPECT_EQ(standard::date_and_time_text(time, 999'999'999).view(), "199912312359599900000");
}

// The clock must be read as local time: with a zone far from universal time, the text
// matches the local time read before or after it (the minute may turn in between).
TEST(CurrentDateAndTime, IsTheLocalTimeToTheMinute) {
  const char* saved = std::getenv("TZ");
  // Copied because the setenv below may invalidate the text getenv points to; afterwards the
  // pointer serves only to tell whether TZ was set.
  const std::string saved_zone = saved != nullptr ? saved : "";
  // In POSIX notation a minus sign means ahead of universal time, so this zone is 5 hours 30
  // minutes ahead. The half hour makes the minutes differ as well as the hours.
  setenv("TZ", "XYZ-05:30", 1);
  // localtime_r need not reread TZ by itself, so the change is made effective here.
  tzset();

  auto local_minute = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::string(standard::date_and_time_text(local, 0).view().substr(0, 12));
  };
  const std::string before = local_minute();
  const standard::Text<21> current = standard::current_date_and_time();
  const std::string after = local_minute();

  // An unset TZ and an empty one are different settings, so a variable that was absent is removed
  // again.
  if (saved != nullptr) setenv("TZ", saved_zone.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  const std::string minute(current.view().substr(0, 12));
  EXPECT_TRUE(minute == before || minute == after) << current.view();
  EXPECT_EQ(current.view().substr(16), "00000");
  // Seconds and hundredths move on between the readings, so they are only required to be digits.
  EXPECT_TRUE(standard::number_from_digits(current.view().substr(12, 4)).has_value()) << current.view();
  EXPECT_NE(standard::day_number(*standard::number_from_digits(current.view().substr(0, 8))), 0u);
}

}  // namespace
