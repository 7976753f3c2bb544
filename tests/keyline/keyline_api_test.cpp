// The public entry points beyond the arithmetic: names of schemes and outcomes, and what
// a verification refers to.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyline/keyline.h"

namespace {
using namespace std::literals;
using keyline::Scheme;

TEST(SchemeNames, RoundTripAndRefuseAnythingElse) {
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    EXPECT_EQ(keyline::scheme_from_name(entry.name), entry.scheme) << entry.name;
    EXPECT_EQ(keyline::scheme_name(entry.scheme), entry.name);
    EXPECT_EQ(keyline::scheme_title(entry.scheme), entry.title);
  }
  EXPECT_EQ(keyline::scheme_title(Scheme::mod10_standard), "MOD 10 standard");
  EXPECT_EQ(keyline::scheme_name(Scheme::mod10_reverse), "mod10-reverse");
  for (std::string_view other : {""sv, "MOD10"sv, "mod1"sv, "mod10 "sv, "mod21\0"sv, "MOD 21"sv, "mod10-rev"sv})
    EXPECT_EQ(keyline::scheme_from_name(other), std::nullopt) << '"' << other << '"';
}

// The header's numbers, the library's run-time version and the project's (project(VERSION),
// given by the build) are one version.
TEST(Version, IsTheProjectsInTheHeaderAndAtRunTime) {
  const std::string from_header = std::to_string(KEYLINE_VERSION_MAJOR) + '.' + std::to_string(KEYLINE_VERSION_MINOR) +
                                  '.' + std::to_string(KEYLINE_VERSION_PATCH);
  EXPECT_EQ(from_header, KEYLINE_PROJECT_VERSION);
  EXPECT_EQ(keyline::version(), KEYLINE_PROJECT_VERSION);
}

TEST(OutcomeNames, AreTheWordsAReportUses) {
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::passed), "passed");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::invalid_check_digit), "invalid-check-digit");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::invalid_characters), "invalid-characters");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::blank), "blank");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::too_long), "too-long");
  EXPECT_EQ(keyline::outcome_name(keyline::Outcome::unknown_scheme), "unknown-scheme");
}

// A Scheme value cast from a wrong number gets no scheme's arithmetic from any entry: no
// check character, unknown_scheme for every line, and no all-pass count, not even for a
// text of no lines.
TEST(UnknownScheme, IsAnsweredAsSuchByEveryEntry) {
  const auto unknown = static_cast<Scheme>(7);
  EXPECT_EQ(keyline::check_character(unknown, ""), std::nullopt);
  EXPECT_EQ(keyline::check_character(unknown, "1234567"), std::nullopt);
  for (std::string_view keyline : {"12345674"sv, "ABC12S"sv, ""sv, "   "sv, "1234 5674"sv, "12345678901234567"sv}) {
    const keyline::Verification verification = keyline::verify(unknown, keyline);
    EXPECT_EQ(verification.outcome, keyline::Outcome::unknown_scheme) << keyline;
    EXPECT_EQ(verification.check_character, std::nullopt) << keyline;
    EXPECT_FALSE(keyline::is_valid(unknown, keyline)) << keyline;
  }

  // Lines of every kind, longer than a vector of them, so that a path of any width would
  // have groups of them to take.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "12345674\nABC12S\n\n   \nAB C1S\n12345678901234567\n";
  const std::size_t lines = 40 * 6;
  std::vector<keyline::Outcome> outcomes(lines, keyline::Outcome::passed);
  std::vector<char> checks(lines, 'x');
  std::vector<std::size_t> ends(lines);
  const keyline::LinesVerified verified =
      keyline::verify_lines(unknown, text, outcomes.data(), checks.data(), ends.data(), lines);
  EXPECT_EQ(verified.lines, lines);
  EXPECT_EQ(verified.bytes, text.size());
  EXPECT_EQ(ends[0], 8U);
  for (std::size_t i = 0; i < lines; ++i) {
    EXPECT_EQ(outcomes[i], keyline::Outcome::unknown_scheme) << i;
    EXPECT_EQ(checks[i], '\0') << i;
  }
  std::fill(outcomes.begin(), outcomes.end(), keyline::Outcome::passed);
  EXPECT_EQ(keyline::verify_lines(unknown, text, outcomes.data(), nullptr, lines).lines, lines);
  for (std::size_t i = 0; i < lines; ++i) EXPECT_EQ(outcomes[i], keyline::Outcome::unknown_scheme) << i;

  std::fill(checks.begin(), checks.end(), 'x');
  EXPECT_EQ(keyline::check_characters_of_lines(unknown, text, checks.data(), nullptr, lines).lines, lines);
  for (std::size_t i = 0; i < lines; ++i) EXPECT_EQ(checks[i], '\0') << i;

  const std::string_view keylines[] = {"12345674", "ABC12S", "", "   ", "AB C1S", "12345678901234567"};
  keyline::Outcome each[6];
  keyline::verify_keylines(unknown, keylines, 6, each);
  for (keyline::Outcome outcome : each) EXPECT_EQ(outcome, keyline::Outcome::unknown_scheme);

  std::string passing;
  for (int i = 0; i < 40; ++i) passing += "12345674\n";
  ASSERT_EQ(keyline::count_lines_if_all_pass(Scheme::mod10_standard, passing), 40U);
  EXPECT_EQ(keyline::count_lines_if_all_pass(unknown, passing), std::nullopt);
  EXPECT_EQ(keyline::count_lines_if_all_pass(unknown, ""), std::nullopt);
}

// The line rule for one line, as callers outside the library use it: only the CR just
// before the end belongs to the end; a blank line is empty or spaces and tabs, nothing
// else; a keyline field's own blank (verify) stays spaces alone.
TEST(LineRule, ContentAndBlankLines) {
  static_assert(keyline::line_content("ABC12S\r"sv) == "ABC12S"sv);
  static_assert(keyline::line_content("ABC12S\r\r"sv) == "ABC12S\r"sv);
  static_assert(keyline::line_content("\rABC12S"sv) == "\rABC12S"sv);
  static_assert(keyline::line_content("\r"sv).empty() && keyline::line_content(""sv).empty());
  static_assert(keyline::is_blank_line(""sv) && keyline::is_blank_line(" \t  \t"sv));
  static_assert(!keyline::is_blank_line(" \r"sv) && !keyline::is_blank_line("\t\v"sv) &&
                !keyline::is_blank_line(std::string_view("\0", 1)) && !keyline::is_blank_line("  0"sv));
  EXPECT_EQ(keyline::verify(Scheme::mod21, "\t").outcome, keyline::Outcome::invalid_check_digit);
}

// The data part is the caller's own characters, not a copy: nothing is allocated.
TEST(Verification, DataPartIsAViewIntoTheKeyline) {
  const std::string keyline = "12345674   ";
  const keyline::Verification verification = keyline::verify(Scheme::mod10_standard, keyline);
  EXPECT_EQ(verification.data_part.data(), keyline.data());
  EXPECT_EQ(verification.data_part, "1234567");
  static_assert(noexcept(keyline::verify(Scheme::mod21, "")));
  static_assert(noexcept(keyline::check_character(Scheme::mod21, "")));
  static_assert(noexcept(keyline::is_valid(Scheme::mod21, "")));
  static_assert(noexcept(keyline::scheme_from_name("")));
}

}  // namespace
