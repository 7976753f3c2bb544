#include "console/escape_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// How many bytes after the Escape the sequence takes, or -1 if it is still open.
int length_of_sequence(const std::string& after_escape) {
  console::EscapeSequence sequence;
  for (std::size_t i = 0; i < after_escape.size(); ++i)
    if (sequence.take(static_cast<unsigned char>(after_escape[i]))) return static_cast<int>(i) + 1;
  return -1;
}

TEST(EscapeSequence, TakesWhatBelongsToTheSequenceAndNoMore) {
  struct Case {
    std::string bytes;
    int length;
  } cases[] = {
      {"[A123", 2},         // cursor key in the other mode
      {"[1;5Axyz", 5},      // a modified cursor key
      {"[15~rest", 4},      // a function key of another terminal type
      {"OP12", 2},          // single shift: one more byte
      {"x123", 1},          // Alt with a key
      {"]0;title\a12", 9},  // an operating system command ends with BEL
      {"]0;t\033\\12", 6},  // ... or with ESC backslash
      {"[12\n34", 4},       // a control character ends a broken sequence
  };
  for (const Case& c : cases) EXPECT_EQ(length_of_sequence(c.bytes), c.length) << c.bytes;
}

TEST(EscapeSequence, NeverRunsPastItsLongest) {
  EXPECT_EQ(length_of_sequence("[" + std::string(100, '1')), console::EscapeSequence::longest);
  EXPECT_EQ(length_of_sequence("]" + std::string(100, 'a')), console::EscapeSequence::longest);
}

}  // namespace
