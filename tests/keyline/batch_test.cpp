// The batch entries, through the path KEYLINE_BATCH_PATH names (the tests are run once
// for each, and say they were skipped where the processor cannot take it): every entry
// (lines verified with and without their check characters, lines taken as data parts,
// keylines one by one, the line count and the all-pass count) gives what verify and
// check_character give line by line, by the line rule (a line without the CR of its end;
// a blank line of spaces and tabs; a data part without its trailing spaces), for every
// byte value at every position of lines of every length from 0 to 17, whether the line
// stands alone at the very end of its buffer (read through no further than its last byte)
// or among others.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "keyline/keyline.h"

namespace {

using keyline::Outcome;
using keyline::Scheme;

// The path the tests are to go through, empty when none is named.
std::string requested_path() {
  const char* named = std::getenv("KEYLINE_BATCH_PATH");
  return named != nullptr ? named : "";
}

// Whether the processor has the instruction sets of a path, asked here and not of the
// library, so that a path the library failed to offer is not taken for one the processor
// lacks.
bool processor_can_take(const std::string& path) {
  if (path == "scalar") return true;
#if defined(__x86_64__) && defined(__GNUC__)
  const bool popcnt = __builtin_cpu_supports("popcnt") != 0;
  const bool avx2 = __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
                    __builtin_cpu_supports("bmi2") != 0 && popcnt;
  if (path == "sse4.2") return __builtin_cpu_supports("sse4.2") != 0 && popcnt;
  if (path == "avx2") return avx2;
  const bool avx512 = avx2 && __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0;
  if (path == "avx512") return avx512;
  if (path == "avx512vbmi")
    return avx512 && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vbmi") != 0 &&
           __builtin_cpu_supports("avx512vbmi2") != 0;
#endif
  return false;
}

// Every test goes through the requested path, or is skipped where the processor lacks it.
class BatchKernel : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = requested_path();
    if (path.empty() || processor_can_take(path)) return;
    GTEST_SKIP() << "this processor cannot take the " << path << " path";
  }
};

TEST_F(BatchKernel, TakesTheRequestedPath) {
  const std::string path = requested_path();
  if (path.empty()) GTEST_SKIP() << "KEYLINE_BATCH_PATH names no path; took " << keyline::batch_path_name();
  EXPECT_EQ(keyline::batch_path_name(), path);
}

// The text copied to a heap block of exactly its size, so that AddressSanitizer sees any
// read past its end.
class ExactText {
 public:
  explicit ExactText(const std::string& text)
      : bytes_(new char[text.size() + (text.empty() ? 1 : 0)]), size_(text.size()) {
    text.copy(bytes_.get(), text.size());
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

struct Lines {
  std::vector<Outcome> outcomes;
  std::vector<char> checks;
  std::vector<std::size_t> ends;
  std::size_t bytes = 0;
  bool operator==(const Lines&) const = default;
};

// verify_lines with check characters (or, without them, only outcomes and ends), or
// check_characters_of_lines, through the public entry; only what the entry wrote is kept.
enum class LinesEntry { verify_with_checks, verify, check_characters };
Lines lines_of(LinesEntry entry, Scheme scheme, const std::string& text, std::size_t capacity) {
  const ExactText exact(text);
  Lines lines;
  lines.outcomes.resize(capacity);
  lines.checks.resize(capacity);
  lines.ends.resize(capacity);
  keyline::LinesVerified done{};
  switch (entry) {
    case LinesEntry::verify_with_checks:
      done = keyline::verify_lines(scheme, exact.view(), lines.outcomes.data(), lines.checks.data(), lines.ends.data(),
                                   capacity);
      break;
    case LinesEntry::verify:
      done = keyline::verify_lines(scheme, exact.view(), lines.outcomes.data(), lines.ends.data(), capacity);
      lines.checks.clear();
      break;
    case LinesEntry::check_characters:
      done = keyline::check_characters_of_lines(scheme, exact.view(), lines.checks.data(), lines.ends.data(), capacity);
      lines.outcomes.clear();
      break;
  }
  lines.outcomes.resize(std::min(lines.outcomes.size(), done.lines));
  lines.checks.resize(std::min(lines.checks.size(), done.lines));
  lines.ends.resize(done.lines);
  lines.bytes = done.bytes;
  return lines;
}

// The line rule, stated on its own: a line without the CR of its end, and whether it is
// blank.
std::string_view without_end(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}
bool blank(std::string_view content) { return content.find_first_not_of(" \t") == std::string_view::npos; }

// What the entry is to give: each line up to `capacity`, without its end, through verify or
// (its trailing spaces dropped) check_character, blank where it is.
Lines expected_lines(LinesEntry entry, Scheme scheme, std::string_view text, std::size_t capacity) {
  Lines lines;
  std::size_t start = 0;
  while (lines.ends.size() < capacity && start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = without_end(text.substr(start, end - start));
    const keyline::Verification verification = keyline::verify(scheme, line);
    const bool is_blank = blank(line);
    if (entry != LinesEntry::check_characters)
      lines.outcomes.push_back(is_blank ? Outcome::blank : verification.outcome);
    if (entry == LinesEntry::verify_with_checks)
      lines.checks.push_back(is_blank ? '\0' : verification.check_character.value_or('\0'));
    if (entry == LinesEntry::check_characters) {
      const std::optional<char> check = keyline::check_character(scheme, keyline::without_trailing_spaces(line));
      lines.checks.push_back(is_blank ? '\0' : check.value_or('\0'));
    }
    lines.ends.push_back(end);
    start = end < text.size() ? end + 1 : end;
  }
  lines.bytes = start;
  return lines;
}

std::size_t expected_line_count(std::string_view text) {
  const auto newlines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The line count when every line passes and, without its end, fits a keyline field.
std::optional<std::size_t> expected_all_pass_count(Scheme scheme, std::string_view text) {
  const Lines lines = expected_lines(LinesEntry::verify, scheme, text, text.size() + 1);
  for (std::size_t i = 0, start = 0; i < lines.ends.size(); start = lines.ends[i++] + 1)
    if (without_end(text.substr(start, lines.ends[i] - start)).size() > keyline::keyline_width ||
        lines.outcomes[i] != Outcome::passed)
      return std::nullopt;
  return lines.ends.size();
}

// Every answer the entries give for a text.
struct Answers {
  Lines verified;
  Lines verified_without_checks;
  Lines data_parts;
  std::size_t line_count = 0;
  std::optional<std::size_t> all_pass_count;
  bool operator==(const Answers&) const = default;
};

Answers answers_of(Scheme scheme, const std::string& text, std::size_t capacity) {
  const ExactText exact(text);
  return {lines_of(LinesEntry::verify_with_checks, scheme, text, capacity),
          lines_of(LinesEntry::verify, scheme, text, capacity),
          lines_of(LinesEntry::check_characters, scheme, text, capacity), keyline::count_lines(exact.view()),
          keyline::count_lines_if_all_pass(scheme, exact.view())};
}

Answers expected_answers(Scheme scheme, const std::string& text, std::size_t capacity) {
  return {expected_lines(LinesEntry::verify_with_checks, scheme, text, capacity),
          expected_lines(LinesEntry::verify, scheme, text, capacity),
          expected_lines(LinesEntry::check_characters, scheme, text, capacity), expected_line_count(text),
          expected_all_pass_count(scheme, text)};
}

void expect_same_lines(const Lines& given, const Lines& expected) {
  EXPECT_EQ(given.outcomes, expected.outcomes);
  EXPECT_EQ(given.checks, expected.checks);
  EXPECT_EQ(given.ends, expected.ends);
  EXPECT_EQ(given.bytes, expected.bytes);
}

void expect_same_answers(const Answers& given, const Answers& expected) {
  {
    SCOPED_TRACE("verify_lines with check characters");
    expect_same_lines(given.verified, expected.verified);
  }
  {
    SCOPED_TRACE("verify_lines");
    expect_same_lines(given.verified_without_checks, expected.verified_without_checks);
  }
  {
    SCOPED_TRACE("check_characters_of_lines");
    expect_same_lines(given.data_parts, expected.data_parts);
  }
  EXPECT_EQ(given.line_count, expected.line_count);
  EXPECT_EQ(given.all_pass_count, expected.all_pass_count);
}

// A keyline of the length that passes, built from changing characters, with spaces after
// it for the lengths past a check character of its own.
std::string passing_keyline(Scheme scheme, std::size_t length, std::size_t seed = 0) {
  if (length == 0) return "";
  std::string data;
  for (std::size_t i = 0; i + 1 < length && i < keyline::data_part_width; ++i)
    data += keyline::keyline_characters[(i * 7 + 3 + seed) % keyline::keyline_characters.size()];
  std::string keyline = data + keyline::check_character(scheme, data).value();
  keyline.resize(length, ' ');
  return keyline;
}

// Passing lines of 1 to 16 bytes, some with trailing spaces, a newline after each.
std::string passing_lines(Scheme scheme, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t spaces = i % 4 == 1 ? 2 : 0;
    text +=
        passing_keyline(scheme, 1 + (i * 5) % (keyline::keyline_width - spaces), i) + std::string(spaces, ' ') + "\n";
  }
  return text;
}

TEST_F(BatchKernel, GivesVerifysAnswersForEveryByteAtEveryPositionAndLength) {
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    // Passing lines before a line and after it put it in every lane of a group, and keep
    // the group path going where the line is of the common case.
    const std::string before[] = {"", passing_lines(entry.scheme, 1), passing_lines(entry.scheme, 2),
                                  passing_lines(entry.scheme, 3)};
    const std::string after = passing_lines(entry.scheme, 8);
    for (std::size_t length = 0; length <= keyline::keyline_width + 1; ++length) {
      // Each base shows other faults: a passing keyline (which is also a valid data part up
      // to 15 bytes) a wrong sum or weight, spaces a wrong trailing-space or blank rule (a
      // tab or a CR put anywhere among them).
      // A short keyline then spaces, trailing spaces of lines and of data parts.
      std::string spaced = passing_keyline(entry.scheme, length / 2);
      spaced.resize(length, ' ');
      for (const std::string& base : {passing_keyline(entry.scheme, length), std::string(length, ' '), spaced}) {
        std::vector<std::string> variants{base};
        for (std::size_t position = 0; position < length; ++position)
          for (int byte = 0; byte < 256; ++byte) {
            std::string changed = base;
            changed[position] = static_cast<char>(byte);
            variants.push_back(changed);
          }
        std::string text;
        std::vector<std::string_view> views;
        for (const std::string& variant : variants) {
          text += variant + "\n";
          views.emplace_back(variant);
        }
        SCOPED_TRACE(std::string(entry.name) + " length " + std::to_string(length));
        expect_same_answers(answers_of(entry.scheme, text, views.size() * 2),
                            expected_answers(entry.scheme, text, views.size() * 2));
        std::vector<Outcome> each(views.size());
        keyline::verify_keylines(entry.scheme, views.data(), views.size(), each.data());
        for (std::size_t i = 0; i < views.size(); ++i)
          ASSERT_EQ(each[i], keyline::verify(entry.scheme, views[i]).outcome) << "keyline " << i;
        for (std::size_t i = 0; i < variants.size(); ++i) {
          // Alone in its buffer, with and without its newline: the line's last byte is the
          // buffer's.
          for (const std::string& alone : {variants[i], variants[i] + "\n"}) {
            const Answers expected = expected_answers(entry.scheme, alone, 4);
            const Answers given = answers_of(entry.scheme, alone, 4);
            if (given == expected) continue;
            SCOPED_TRACE("variant " + std::to_string(i));
            expect_same_answers(given, expected);
            return;
          }
          // Among passing lines, where only the line itself can keep the count from all.
          const std::string among = before[i % 4] + variants[i] + "\n" + after;
          ASSERT_EQ(keyline::count_lines_if_all_pass(entry.scheme, ExactText(among).view()),
                    expected_all_pass_count(entry.scheme, among))
              << "variant " << i;
        }
      }
    }
  }
}

// Random lines of every kind, taken in pieces of every capacity: each path stops where
// asked and takes up again from the bytes it reports, to the same answers.
TEST_F(BatchKernel, StopsAtCapacityAndResumesWhereItStopped) {
  std::mt19937 random(9);
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    std::string text;
    for (std::size_t i = 0; i < 3000; ++i) {
      const std::size_t length = random() % 24;
      std::string line = passing_keyline(entry.scheme, length, i);
      if (random() % 3 == 0 && length > 0) line[random() % length] = static_cast<char>("A 1\r\t/z"[random() % 7]);
      text += line;
      if (random() % 50 != 0) text += '\n';
    }
    for (LinesEntry lines_entry : {LinesEntry::verify_with_checks, LinesEntry::verify, LinesEntry::check_characters}) {
      const Lines whole = expected_lines(lines_entry, entry.scheme, text, text.size() + 1);
      EXPECT_EQ(whole.bytes, text.size());
      for (std::size_t capacity :
           {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
        SCOPED_TRACE(std::string(entry.name) + " entry " + std::to_string(static_cast<int>(lines_entry)) +
                     " capacity " + std::to_string(capacity));
        Lines pieces;
        std::size_t offset = 0;
        while (offset < text.size()) {
          const Lines piece = lines_of(lines_entry, entry.scheme, text.substr(offset), capacity);
          ASSERT_GT(piece.ends.size(), 0U);
          ASSERT_LE(piece.ends.size(), capacity);
          pieces.outcomes.insert(pieces.outcomes.end(), piece.outcomes.begin(), piece.outcomes.end());
          pieces.checks.insert(pieces.checks.end(), piece.checks.begin(), piece.checks.end());
          for (std::size_t end : piece.ends) pieces.ends.push_back(offset + end);
          offset += piece.bytes;
        }
        EXPECT_EQ(pieces.outcomes, whole.outcomes);
        EXPECT_EQ(pieces.checks, whole.checks);
        EXPECT_EQ(pieces.ends, whole.ends);
      }
    }
  }
}

// The line count is the newlines and a last line without one, on texts long enough for the
// vector paths' byte counters to be added up several times, and on every short tail.
TEST_F(BatchKernel, CountsTheLinesOfAnyText) {
  std::mt19937 random(17);
  std::vector<std::string> texts = {"",
                                    "\n",
                                    "\n\n",
                                    "a",
                                    "a\n",
                                    "a\nb",
                                    std::string(20000, '\n'),
                                    std::string(255 * 32 + 1, '\n'),
                                    std::string(255 * 64 - 1, 'x') + "\n",
                                    std::string(64 * 40, '\n') + "x"};
  for (std::size_t size = 0; size < 140; ++size) {
    std::string text(size, 'x');
    for (char& byte : text) byte = random() % 3 == 0 ? '\n' : static_cast<char>(random());
    texts.push_back(text);
  }
  for (std::size_t round = 0; round < 20; ++round) {
    std::string text(10000 + random() % 9000, 'x');
    for (char& byte : text) byte = random() % (1 + round) == 0 ? '\n' : static_cast<char>(random());
    texts.push_back(text);
  }
  for (const std::string& text : texts)
    EXPECT_EQ(keyline::count_lines(ExactText(text).view()), expected_line_count(text)) << "size " << text.size();
}

// A long text of passing lines of 1 to 16 bytes is counted whole; one line anywhere in it
// that does not pass, or that trailing spaces make longer than a keyline field, empties
// the answer.
TEST_F(BatchKernel, CountsLinesOnlyWhenAllPass) {
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    const std::string passing = passing_lines(entry.scheme, 700);
    std::vector<std::size_t> starts{0};
    for (std::size_t at = passing.find('\n'); at + 1 < passing.size(); at = passing.find('\n', at + 1))
      starts.push_back(at + 1);
    const std::string keyline16 = passing_keyline(entry.scheme, keyline::keyline_width);
    std::string wrong_check = keyline16;
    wrong_check.back() = wrong_check.back() == '0' ? '1' : '0';
    const std::string failing[] = {"",               // an empty line is blank
                                   "   ",            // so is one of spaces
                                   keyline16 + " ",  // passes verify, but is 17 bytes
                                   passing_keyline(entry.scheme, 8) + std::string(9, ' '),
                                   wrong_check,
                                   " " + keyline16.substr(1),  // a leading space
                                   keyline16 + keyline16};
    SCOPED_TRACE(std::string(entry.name));
    for (const std::string& text : {passing, passing.substr(0, passing.size() - 1), std::string()})
      EXPECT_EQ(keyline::count_lines_if_all_pass(entry.scheme, ExactText(text).view()), expected_line_count(text));
    for (std::size_t line :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{5},
          std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{698}, std::size_t{699}}) {
      for (const std::string& bad : failing) {
        const std::size_t end = passing.find('\n', starts[line]);
        const std::string text = passing.substr(0, starts[line]) + bad + passing.substr(end);
        SCOPED_TRACE("line " + std::to_string(line) + " \"" + bad + "\"");
        EXPECT_EQ(keyline::count_lines_if_all_pass(entry.scheme, ExactText(text).view()), std::nullopt);
        // The same as the last line, without its newline.
        if (line == 699) {
          EXPECT_EQ(keyline::count_lines_if_all_pass(entry.scheme, ExactText(text.substr(0, text.size() - 1)).view()),
                    bad.empty() ? std::optional<std::size_t>(699) : std::nullopt);
        }
      }
    }
  }
}

// The line rule case by case, in MOD 21 ("ABC12S" passes): what each line is verified as,
// the data part it is taken as, where it ends.
struct RuleLine {
  Outcome outcome;
  std::optional<std::string_view> verified_data_part;  // whose check character verify_lines gives
  std::optional<std::string_view> data_part;           // the one check_characters_of_lines takes
  std::size_t end;
};
struct RuleCase {
  std::string_view name;
  std::string_view text;
  std::vector<RuleLine> lines;
  bool all_pass;
};

const RuleCase rule_cases[] = {
    {"a CR LF ends a line",
     "ABC12S\r\nABC12\r\n",
     {{Outcome::passed, "ABC12", "ABC12S", 7}, {Outcome::invalid_check_digit, "ABC1", "ABC12", 14}},
     false},
    {"CR LF lines all pass",
     "ABC12S\r\nABC12S\n",
     {{Outcome::passed, "ABC12", "ABC12S", 7}, {Outcome::passed, "ABC12", "ABC12S", 14}},
     true},
    {"a lone CR inside a line is a character of it",
     "ABC\r12S\nABC12S\r\r\n\rABC12S\n",
     {{Outcome::invalid_characters, {}, {}, 7},
      {Outcome::invalid_check_digit, "ABC12S", {}, 16},
      {Outcome::invalid_characters, {}, {}, 24}},
     false},
    {"a CR at the very end is the last line's end",
     "ABC12S\nABC12S\r",
     {{Outcome::passed, "ABC12", "ABC12S", 6}, {Outcome::passed, "ABC12", "ABC12S", 14}},
     true},
    {"a CR alone at the end is a blank line",
     "ABC12S\n\r",
     {{Outcome::passed, "ABC12", "ABC12S", 6}, {Outcome::blank, {}, {}, 8}},
     false},
    {"a keyline field's width is measured without the CR",
     "ABCDEFGHIJKLMNOA\r\n",
     {{Outcome::invalid_check_digit, "ABCDEFGHIJKLMNO", {}, 17}},
     false},
    {"blank lines of spaces and tabs",
     "\n   \n\t\n \t \r\n\t\t",
     {{Outcome::blank, {}, {}, 0},
      {Outcome::blank, {}, {}, 4},
      {Outcome::blank, {}, {}, 6},
      {Outcome::blank, {}, {}, 11},
      {Outcome::blank, {}, {}, 14}},
     false},
    {"a tab is no space to a keyline",
     "\tABC12S\nABC12S\t\n",
     {{Outcome::invalid_characters, {}, {}, 7}, {Outcome::invalid_check_digit, "ABC12S", {}, 15}},
     false},
    {"a data part drops its trailing spaces, not its leading ones",
     "ABC12   \n  ABC12\nABC12S  \r\n",
     {{Outcome::invalid_check_digit, "ABC1", "ABC12", 8},
      {Outcome::invalid_characters, {}, {}, 16},
      {Outcome::passed, "ABC12", "ABC12S", 26}},
     false},
};

TEST_F(BatchKernel, TakesLinesByTheLineRule) {
  for (const RuleCase& rule_case : rule_cases) {
    SCOPED_TRACE(std::string(rule_case.name));
    const std::string text(rule_case.text);
    Lines expected;
    Lines data_parts;
    for (const RuleLine& line : rule_case.lines) {
      expected.outcomes.push_back(line.outcome);
      const auto check_of = [](std::optional<std::string_view> data_part) {
        return data_part ? keyline::check_character(Scheme::mod21, *data_part).value() : '\0';
      };
      expected.checks.push_back(check_of(line.verified_data_part));
      expected.ends.push_back(line.end);
      data_parts.checks.push_back(check_of(line.data_part));
      data_parts.ends.push_back(line.end);
    }
    expected.bytes = data_parts.bytes = text.size();
    const std::size_t capacity = rule_case.lines.size() + 1;
    expect_same_lines(lines_of(LinesEntry::verify_with_checks, Scheme::mod21, text, capacity), expected);
    expect_same_lines(lines_of(LinesEntry::check_characters, Scheme::mod21, text, capacity), data_parts);
    // Each line behind enough passing lines for the vector paths to take it in a group of its own.
    const std::string behind = passing_lines(Scheme::mod21, 64);
    expect_same_answers(answers_of(Scheme::mod21, behind + text, 200),
                        expected_answers(Scheme::mod21, behind + text, 200));
    EXPECT_EQ(keyline::count_lines_if_all_pass(Scheme::mod21, ExactText(text).view()),
              rule_case.all_pass ? std::optional<std::size_t>(rule_case.lines.size()) : std::nullopt);
  }
}

// The public entry points take the chosen path; an empty text and a zero capacity give
// nothing, and a text of newlines gives one blank line each.
TEST_F(BatchKernel, PublicEntryPoints) {
  Outcome outcomes[4];
  std::size_t ends[4];
  char checks[4];
  EXPECT_EQ(keyline::verify_lines(Scheme::mod10_standard, "", outcomes, ends, 4).lines, 0U);
  EXPECT_EQ(keyline::verify_lines(Scheme::mod10_standard, "12345674\n", outcomes, ends, 0).lines, 0U);
  const keyline::LinesVerified done =
      keyline::verify_lines(Scheme::mod10_standard, "12345674\n\n12345675\n   ", outcomes, nullptr, 4);
  EXPECT_EQ(done.lines, 4U);
  EXPECT_EQ(done.bytes, 22U);
  EXPECT_EQ(outcomes[0], Outcome::passed);
  EXPECT_EQ(outcomes[1], Outcome::blank);
  EXPECT_EQ(outcomes[2], Outcome::invalid_check_digit);
  EXPECT_EQ(outcomes[3], Outcome::blank);
  const keyline::LinesVerified with_checks =
      keyline::verify_lines(Scheme::mod21, "ABC12S\nABC12T\nAB C1S\n", outcomes, checks, ends, 4);
  EXPECT_EQ(with_checks.lines, 3U);
  EXPECT_EQ(std::string(checks, 3), std::string("SS\0", 3));
  EXPECT_EQ(outcomes[1], Outcome::invalid_check_digit);
  EXPECT_EQ(ends[2], 20U);
  const keyline::LinesVerified data_parts =
      keyline::check_characters_of_lines(Scheme::mod21, "ABC12\n\nABC12 \n", checks, ends, 4);
  EXPECT_EQ(data_parts.lines, 3U);
  EXPECT_EQ(std::string(checks, 3), std::string("S\0S", 3));
  EXPECT_EQ(keyline::count_lines("a\n\nb"), 3U);
  EXPECT_EQ(keyline::count_lines_if_all_pass(Scheme::mod10_standard, "12345674\n12345674   \n"), 2U);
  EXPECT_EQ(keyline::count_lines_if_all_pass(Scheme::mod10_standard, "12345674\n\n"), std::nullopt);
  const std::string_view keylines[] = {"ABC12S", "79927398714",
                                       std::string_view("1234\0"
                                                        "5",
                                                        6)};
  keyline::verify_keylines(Scheme::mod21, keylines, 3, outcomes);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(outcomes[i], keyline::verify(Scheme::mod21, keylines[i]).outcome);
  EXPECT_EQ(outcomes[2], Outcome::invalid_characters);
}

}  // namespace
