// The batch kernel: every vector path this processor can run gives the scalar path's
// answers, which are verify's and check_character's, from every entry (lines verified with
// and without their check characters, lines taken as data parts, the line count and the
// all-pass count) for every byte value at every position of lines of every length from 0
// to 17, whether the line stands alone at the very end of its buffer (read through no
// further than its last byte) or among others.

#include "keyline/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "keyline/keyline.h"

namespace {

using keyline::Outcome;
using keyline::Scheme;
using keyline::batch::Path;

// The text copied to a heap block of exactly its size, so that AddressSanitizer sees any
// read past its end.
class ExactText {
 public:
  explicit ExactText(const std::string& text) : bytes_(new char[text.size() + (text.empty() ? 1 : 0)]), size_(text.size()) {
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
// check_characters_of_lines, through one path; only what the entry wrote is kept.
enum class LinesEntry { verify_with_checks, verify, check_characters };
Lines lines_on(LinesEntry entry, Path path, Scheme scheme, const std::string& text, std::size_t capacity) {
  const ExactText exact(text);
  const keyline::batch::PathFunctions& functions = keyline::batch::functions_of(path);
  Lines lines;
  lines.outcomes.resize(capacity);
  lines.checks.resize(capacity);
  lines.ends.resize(capacity);
  keyline::LinesVerified done{};
  switch (entry) {
    case LinesEntry::verify_with_checks:
      done = functions.verify_lines(scheme, exact.view(), lines.outcomes.data(), lines.checks.data(), lines.ends.data(),
                                    capacity);
      break;
    case LinesEntry::verify:
      done = functions.verify_lines(scheme, exact.view(), lines.outcomes.data(), nullptr, lines.ends.data(), capacity);
      lines.checks.clear();
      break;
    case LinesEntry::check_characters:
      done = functions.check_characters_of_lines(scheme, exact.view(), lines.checks.data(), lines.ends.data(), capacity);
      lines.outcomes.clear();
      break;
  }
  lines.outcomes.resize(std::min(lines.outcomes.size(), done.lines));
  lines.checks.resize(std::min(lines.checks.size(), done.lines));
  lines.ends.resize(done.lines);
  lines.bytes = done.bytes;
  return lines;
}

// Every answer one path gives for a text.
struct Answers {
  Lines verified;
  Lines verified_without_checks;
  Lines data_parts;
  std::size_t line_count = 0;
  std::optional<std::size_t> all_pass_count;
  bool operator==(const Answers&) const = default;
};

Answers answers_on(Path path, Scheme scheme, const std::string& text, std::size_t capacity) {
  const ExactText exact(text);
  const keyline::batch::PathFunctions& functions = keyline::batch::functions_of(path);
  return {lines_on(LinesEntry::verify_with_checks, path, scheme, text, capacity),
          lines_on(LinesEntry::verify, path, scheme, text, capacity),
          lines_on(LinesEntry::check_characters, path, scheme, text, capacity), functions.count_lines(exact.view()),
          functions.count_lines_if_all_pass(scheme, exact.view())};
}

void expect_same_lines(const Lines& vector, const Lines& scalar) {
  EXPECT_EQ(vector.outcomes, scalar.outcomes);
  EXPECT_EQ(vector.checks, scalar.checks);
  EXPECT_EQ(vector.ends, scalar.ends);
  EXPECT_EQ(vector.bytes, scalar.bytes);
}

void expect_same_answers(const Answers& vector, const Answers& scalar) {
  {
    SCOPED_TRACE("verify_lines with check characters");
    expect_same_lines(vector.verified, scalar.verified);
  }
  {
    SCOPED_TRACE("verify_lines");
    expect_same_lines(vector.verified_without_checks, scalar.verified_without_checks);
  }
  {
    SCOPED_TRACE("check_characters_of_lines");
    expect_same_lines(vector.data_parts, scalar.data_parts);
  }
  EXPECT_EQ(vector.line_count, scalar.line_count);
  EXPECT_EQ(vector.all_pass_count, scalar.all_pass_count);
}

std::vector<Path> vector_paths() {
  std::vector<Path> paths;
  for (Path path : keyline::batch::all_paths)
    if (path != Path::scalar && keyline::batch::is_supported(path)) paths.push_back(path);
  return paths;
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
    text += passing_keyline(scheme, 1 + (i * 5) % (keyline::keyline_width - spaces), i) + std::string(spaces, ' ') + "\n";
  }
  return text;
}

TEST(BatchKernel, VectorPathsGiveTheScalarAnswersForEveryByteAtEveryPositionAndLength) {
  const std::vector<Path> paths = vector_paths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    // Passing lines before a line and after it put it in every lane of a group, and keep
    // the group path going where the line is of the common case.
    const std::string before[] = {"", passing_lines(entry.scheme, 1), passing_lines(entry.scheme, 2)};
    const std::string after = passing_lines(entry.scheme, 8);
    for (std::size_t length = 0; length <= keyline::keyline_width + 1; ++length) {
      // Each base shows other faults: a passing keyline (which is also a valid data part up
      // to 15 bytes) a wrong sum or weight, spaces a wrong trailing-space or blank rule.
      for (const std::string& base : {passing_keyline(entry.scheme, length), std::string(length, ' ')}) {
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
        const Answers scalar_text = answers_on(Path::scalar, entry.scheme, text, views.size() * 2);
        std::vector<Outcome> scalar_each(views.size());
        keyline::batch::verify_keylines_on(Path::scalar, entry.scheme, views.data(), views.size(), scalar_each.data());
        for (std::size_t i = 0; i < views.size(); ++i)
          ASSERT_EQ(scalar_each[i], keyline::verify(entry.scheme, views[i]).outcome);
        for (std::size_t i = 0, start = 0; i < scalar_text.data_parts.ends.size(); start = scalar_text.data_parts.ends[i++] + 1) {
          const std::string_view line = std::string_view(text).substr(start, scalar_text.data_parts.ends[i] - start);
          ASSERT_EQ(scalar_text.data_parts.checks[i], keyline::check_character(entry.scheme, line).value_or('\0'));
        }

        const auto where = [&](Path path) {
          return std::string(keyline::batch::path_name(path)) + " " + std::string(entry.name) + " length " +
                 std::to_string(length);
        };
        for (Path path : paths) {
          SCOPED_TRACE(where(path));
          expect_same_answers(answers_on(path, entry.scheme, text, views.size() * 2), scalar_text);
          std::vector<Outcome> vector_each(views.size());
          keyline::batch::verify_keylines_on(path, entry.scheme, views.data(), views.size(), vector_each.data());
          EXPECT_EQ(vector_each, scalar_each);
        }
        for (std::size_t i = 0; i < variants.size(); ++i) {
          // Alone in its buffer, with and without its newline: the line's last byte is the
          // buffer's.
          for (const std::string& alone : {variants[i], variants[i] + "\n"}) {
            const Answers scalar = answers_on(Path::scalar, entry.scheme, alone, 4);
            for (Path path : paths) {
              const Answers vector = answers_on(path, entry.scheme, alone, 4);
              if (vector == scalar) continue;
              SCOPED_TRACE(where(path) + " variant " + std::to_string(i));
              expect_same_answers(vector, scalar);
              return;
            }
          }
          // Among passing lines, where only the line itself can keep the count from all.
          const ExactText among(before[i % 3] + variants[i] + "\n" + after);
          const std::optional<std::size_t> scalar = keyline::batch::count_lines_if_all_pass_scalar(entry.scheme, among.view());
          for (Path path : paths)
            ASSERT_EQ(keyline::batch::functions_of(path).count_lines_if_all_pass(entry.scheme, among.view()), scalar)
                << where(path) << " variant " << i;
        }
      }
    }
  }
}

// Random lines of every kind, taken in pieces of every capacity: each path stops where
// asked and takes up again from the bytes it reports, to the same answers.
TEST(BatchKernel, StopsAtCapacityAndResumesWhereItStopped) {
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
      const Lines whole = lines_on(lines_entry, Path::scalar, entry.scheme, text, text.size() + 1);
      EXPECT_EQ(whole.bytes, text.size());
      for (Path path : keyline::batch::all_paths) {
        if (!keyline::batch::is_supported(path)) continue;
        for (std::size_t capacity : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
          SCOPED_TRACE(std::string(keyline::batch::path_name(path)) + " entry " +
                       std::to_string(static_cast<int>(lines_entry)) + " capacity " + std::to_string(capacity));
          Lines pieces;
          std::size_t offset = 0;
          while (offset < text.size()) {
            const Lines piece = lines_on(lines_entry, path, entry.scheme, text.substr(offset), capacity);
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
}

// The line count is the newlines and a last line without one, on texts long enough for the
// vector paths' byte counters to be added up several times, and on every short tail.
TEST(BatchKernel, CountsTheLinesOfAnyText) {
  std::mt19937 random(17);
  std::vector<std::string> texts = {"", "\n", "\n\n", "a", "a\n", "a\nb", std::string(20000, '\n'),
                                    std::string(255 * 32 + 1, '\n'), std::string(255 * 64 - 1, 'x') + "\n"};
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
  for (const std::string& text : texts) {
    const auto newlines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::size_t lines = newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
    const ExactText exact(text);
    for (Path path : keyline::batch::all_paths) {
      if (!keyline::batch::is_supported(path)) continue;
      EXPECT_EQ(keyline::batch::functions_of(path).count_lines(exact.view()), lines)
          << keyline::batch::path_name(path) << " size " << text.size();
    }
  }
}

// A long text of passing lines of 1 to 16 bytes is counted whole; one line anywhere in it
// that does not pass, or that trailing spaces make longer than a keyline field, empties
// the answer.
TEST(BatchKernel, CountsLinesOnlyWhenAllPass) {
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    const std::string passing = passing_lines(entry.scheme, 700);
    std::vector<std::size_t> starts{0};
    for (std::size_t at = passing.find('\n'); at + 1 < passing.size(); at = passing.find('\n', at + 1))
      starts.push_back(at + 1);
    const std::string keyline16 = passing_keyline(entry.scheme, keyline::keyline_width);
    std::string wrong_check = keyline16;
    wrong_check.back() = wrong_check.back() == '0' ? '1' : '0';
    const std::string failing[] = {"",                          // an empty line is blank
                                   "   ",                       // so is one of spaces
                                   keyline16 + " ",             // passes verify, but is 17 bytes
                                   passing_keyline(entry.scheme, 8) + std::string(9, ' '),
                                   wrong_check,
                                   " " + keyline16.substr(1),   // a leading space
                                   keyline16 + keyline16};
    for (Path path : keyline::batch::all_paths) {
      if (!keyline::batch::is_supported(path)) continue;
      SCOPED_TRACE(std::string(keyline::batch::path_name(path)) + " " + std::string(entry.name));
      const keyline::batch::PathFunctions& functions = keyline::batch::functions_of(path);
      for (const std::string& text : {passing, passing.substr(0, passing.size() - 1), std::string()})
        EXPECT_EQ(functions.count_lines_if_all_pass(entry.scheme, ExactText(text).view()),
                  functions.count_lines(ExactText(text).view()));
      for (std::size_t line : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{255},
                               std::size_t{256}, std::size_t{257}, std::size_t{698}, std::size_t{699}}) {
        for (const std::string& bad : failing) {
          const std::size_t end = passing.find('\n', starts[line]);
          const std::string text = passing.substr(0, starts[line]) + bad + passing.substr(end);
          SCOPED_TRACE("line " + std::to_string(line) + " \"" + bad + "\"");
          EXPECT_EQ(functions.count_lines_if_all_pass(entry.scheme, ExactText(text).view()), std::nullopt);
          // The same as the last line, without its newline.
          if (line == 699) {
            EXPECT_EQ(functions.count_lines_if_all_pass(entry.scheme,
                                                        ExactText(text.substr(0, text.size() - 1)).view()),
                      bad.empty() ? std::optional<std::size_t>(699) : std::nullopt);
          }
        }
      }
    }
  }
}

// The public entry points take the chosen path; an empty text and a zero capacity give
// nothing, and a text of newlines gives one blank line each.
TEST(BatchKernel, PublicEntryPoints) {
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
  EXPECT_EQ(std::string(checks, 3), std::string("SU\0", 3));
  EXPECT_EQ(keyline::count_lines("a\n\nb"), 3U);
  EXPECT_EQ(keyline::count_lines_if_all_pass(Scheme::mod10_standard, "12345674\n12345674   \n"), 2U);
  EXPECT_EQ(keyline::count_lines_if_all_pass(Scheme::mod10_standard, "12345674\n\n"), std::nullopt);
  const std::string_view keylines[] = {"ABC12S", "79927398714", std::string_view("1234\0" "5", 6)};
  keyline::verify_keylines(Scheme::mod21, keylines, 3, outcomes);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(outcomes[i], keyline::verify(Scheme::mod21, keylines[i]).outcome);
  EXPECT_EQ(outcomes[2], Outcome::invalid_characters);
}

}  // namespace
