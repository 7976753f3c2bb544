// The batch kernel: every vector path this processor can run gives the scalar path's
// outcomes, which are verify's, for every byte value at every position of keylines of
// every length from 0 to 17, whether the line stands alone at the very end of its buffer
// (read through no further than its last byte) or among others.

#include "keyline/batch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "keyline/keyline.h"

namespace {

using keyline::Outcome;
using keyline::Scheme;
using keyline::batch::Path;

struct Lines {
  std::vector<Outcome> outcomes;
  std::vector<std::size_t> ends;
  std::size_t bytes = 0;
};

// The text copied to a heap block of exactly its size, so that AddressSanitizer sees any
// read past its end.
Lines verify_lines_on(Path path, Scheme scheme, const std::string& text, std::size_t capacity) {
  const std::unique_ptr<char[]> exact(new char[text.size() + (text.empty() ? 1 : 0)]);
  text.copy(exact.get(), text.size());
  Lines lines;
  lines.outcomes.resize(capacity);
  lines.ends.resize(capacity);
  const keyline::LinesVerified done = keyline::batch::verify_lines_on(
      path, scheme, {exact.get(), text.size()}, lines.outcomes.data(), lines.ends.data(), capacity);
  lines.outcomes.resize(done.lines);
  lines.ends.resize(done.lines);
  lines.bytes = done.bytes;
  return lines;
}

std::vector<Path> vector_paths() {
  std::vector<Path> paths;
  for (Path path : keyline::batch::all_paths)
    if (path != Path::scalar && keyline::batch::is_supported(path)) paths.push_back(path);
  return paths;
}

// A keyline of the length that passes, built from changing characters, with spaces after
// it for the lengths past a check character of its own.
std::string passing_keyline(Scheme scheme, std::size_t length) {
  if (length == 0) return "";
  std::string data;
  for (std::size_t i = 0; i + 1 < length && i < keyline::data_part_width; ++i)
    data += keyline::keyline_characters[(i * 7 + 3) % keyline::keyline_characters.size()];
  std::string keyline = data + keyline::check_character(scheme, data).value();
  keyline.resize(length, ' ');
  return keyline;
}

TEST(BatchKernel, VectorPathsGiveTheScalarOutcomeForEveryByteAtEveryPositionAndLength) {
  const std::vector<Path> paths = vector_paths();
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    for (std::size_t length = 0; length <= keyline::keyline_width + 1; ++length) {
      // Each base shows other faults: a passing keyline a wrong sum or weight, spaces a
      // wrong trailing-space or blank rule.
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
        const Lines scalar_text = verify_lines_on(Path::scalar, entry.scheme, text, views.size() * 2);
        std::vector<Outcome> scalar_each(views.size());
        keyline::batch::verify_keylines_on(Path::scalar, entry.scheme, views.data(), views.size(), scalar_each.data());
        for (std::size_t i = 0; i < views.size(); ++i)
          ASSERT_EQ(scalar_each[i], keyline::verify(entry.scheme, views[i]).outcome);

        for (Path path : paths) {
          SCOPED_TRACE(std::string(keyline::batch::path_name(path)) + " " + std::string(entry.name) + " length " +
                       std::to_string(length));
          const Lines vector_text = verify_lines_on(path, entry.scheme, text, views.size() * 2);
          EXPECT_EQ(vector_text.outcomes, scalar_text.outcomes);
          EXPECT_EQ(vector_text.ends, scalar_text.ends);
          EXPECT_EQ(vector_text.bytes, scalar_text.bytes);
          std::vector<Outcome> vector_each(views.size());
          keyline::batch::verify_keylines_on(path, entry.scheme, views.data(), views.size(), vector_each.data());
          EXPECT_EQ(vector_each, scalar_each);
          // Alone in its buffer, with and without its newline: the line's last byte is the
          // buffer's.
          for (std::size_t i = 0; i < variants.size(); ++i) {
            for (const std::string& alone : {variants[i], variants[i] + "\n"}) {
              const Lines vector_alone = verify_lines_on(path, entry.scheme, alone, 4);
              const Lines scalar_alone = verify_lines_on(Path::scalar, entry.scheme, alone, 4);
              ASSERT_EQ(vector_alone.outcomes, scalar_alone.outcomes) << "variant " << i;
              ASSERT_EQ(vector_alone.ends, scalar_alone.ends) << "variant " << i;
            }
          }
        }
      }
    }
  }
}

// Random lines of every kind, verified in pieces of every capacity: each path stops
// where asked and takes up again from the bytes it reports, to the same outcomes.
TEST(BatchKernel, StopsAtCapacityAndResumesWhereItStopped) {
  std::mt19937 random(9);
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
      const std::size_t length = random() % 24;
      std::string line = passing_keyline(entry.scheme, length);
      if (random() % 3 == 0 && length > 0) line[random() % length] = static_cast<char>("A 1\r\t/z"[random() % 7]);
      text += line;
      if (random() % 50 != 0) text += '\n';
    }
    const Lines whole = verify_lines_on(Path::scalar, entry.scheme, text, text.size() + 1);
    EXPECT_EQ(whole.bytes, text.size());
    for (Path path : keyline::batch::all_paths) {
      if (!keyline::batch::is_supported(path)) continue;
      for (std::size_t capacity : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
        SCOPED_TRACE(std::string(keyline::batch::path_name(path)) + " capacity " + std::to_string(capacity));
        Lines pieces;
        std::size_t offset = 0;
        while (offset < text.size()) {
          const Lines piece = verify_lines_on(path, entry.scheme, text.substr(offset), capacity);
          ASSERT_GT(piece.outcomes.size(), 0U);
          ASSERT_LE(piece.outcomes.size(), capacity);
          pieces.outcomes.insert(pieces.outcomes.end(), piece.outcomes.begin(), piece.outcomes.end());
          for (std::size_t end : piece.ends) pieces.ends.push_back(offset + end);
          offset += piece.bytes;
        }
        EXPECT_EQ(pieces.outcomes, whole.outcomes);
        EXPECT_EQ(pieces.ends, whole.ends);
      }
    }
  }
}

// The public entry points take the chosen path; an empty text and a zero capacity give
// nothing, and a text of newlines gives one blank line each.
TEST(BatchKernel, PublicEntryPoints) {
  Outcome outcomes[4];
  std::size_t ends[4];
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
  const std::string_view keylines[] = {"ABC12S", "79927398714", std::string_view("1234\0" "5", 6)};
  keyline::verify_keylines(Scheme::mod21, keylines, 3, outcomes);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(outcomes[i], keyline::verify(Scheme::mod21, keylines[i]).outcome);
  EXPECT_EQ(outcomes[2], Outcome::invalid_characters);
}

}  // namespace
