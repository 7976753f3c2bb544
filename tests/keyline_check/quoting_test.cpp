// Names and values in messages, quoted as coreutils quotes file names (its shell-escape
// style, in the C locale: cat '' gives "cat: '': No such file or directory") and values
// (shell-escape-always); each expectation here is what cat and ls --quoting-style show.

#include "tools/keyline_check/report/quoting.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "tools/keyline_check/report/output_buffer.h"

namespace {

template <class Put>
std::string quoted(Put put, std::string_view text) {
  std::array<char, 1024> area{};
  keyline_check::OutputBuffer gathered(-1, area);
  put(gathered, text);
  EXPECT_LE(gathered.held().size(), keyline_check::most_quoted(text.size())) << text;
  return std::string(gathered.held());
}

TEST(KeylineCheckQuoting, FileNamesAreQuotedWhereAShellNeedsIt) {
  const struct {
    std::string_view name;
    std::string_view shown;
  } cases[] = {
      {"slips.txt", "slips.txt"},
      {"-", "-"},
      {"/tmp/a-b_c,d%e+f@g]h", "/tmp/a-b_c,d%e+f@g]h"},
      {"", "''"},
      {"a b", "'a b'"},
      {"a:b", "'a:b'"},  // a message follows the name with a colon
      {"x#", "x#"},
      {"#x", "'#x'"},
      {"x~", "x~"},
      {"~x", "'~x'"},
      {"{", "'{'"},
      {"{}", "{}"},
      {"a{b", "a{b"},
      {"a$b", "'a$b'"},
      {"a*b", "'a*b'"},
      {"a\\b", "'a\\b'"},
      {"a=b", "'a=b'"},
      {"it's", "\"it's\""},
      {"it's here:", "\"it's here:\""},
      {"it's $5", "'it'\\''s $5'"},
      {"a'b#", "'a'\\''b#'"},
      {"#'", "\"#'\""},
      {"it's \"x\"", "'it'\\''s \"x\"'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"a\tb", "'a'$'\\t''b'"},
      {"\x01", "''$'\\001'"},
      {"a\x1b[2Jb", "'a'$'\\033''[2Jb'"},
      {"\a\b\f\r\v", "''$'\\a\\b\\f\\r\\v'"},
      {"a\x7f", "'a'$'\\177'"},
      {"caf\xc3\xa9", "'caf'$'\\303\\251'"},
      {"\xff"
       "x",
       "''$'\\377''x'"},
      {"a'\nb", "'a'\\'''$'\\n''b'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoted(keyline_check::put_quoted_file_name, c.name), c.shown) << c.name;
  }
}

TEST(KeylineCheckQuoting, ValuesAreAlwaysQuoted) {
  const struct {
    std::string_view value;
    std::string_view shown;
  } cases[] = {
      {"mod11", "'mod11'"},     {"", "''"},     {"--s", "'--s'"}, {"a:b", "'a:b'"}, {"it's", "\"it's\""},
      {"x\ny", "'x'$'\\n''y'"}, {"'", "\"'\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoted(keyline_check::put_quoted, c.value), c.shown) << c.value;
  }
}

}  // namespace
