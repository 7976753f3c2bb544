#include "tools/keyline_check/report/quoting.h"

#include <cstring>

namespace keyline_check {
namespace {

constexpr bool is_printable(unsigned char c) { return c >= ' ' && c <= '~'; }

// What a name asks of its quoting.
struct Needs {
  bool quotes = false;           // some byte is special to a shell, or it is empty
  bool single_quote = false;     // it holds a single quote
  bool double_quotes_do = true;  // double quotes would carry it as it is
};

Needs needs_of(std::string_view text, bool colon_is_special) {
  Needs needs;
  needs.quotes = text.empty();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\'': needs.quotes = needs.single_quote = true; break;
      case ' ': needs.quotes = true; break;
      case '#':
      case '~':
        // Special to a shell only at the start of a word.
        if (i == 0) needs.quotes = true;
        else needs.double_quotes_do = false;
        break;
      case '{':
      case '}':
        // Special alone.
        if (text.size() == 1) needs.quotes = true;
        needs.double_quotes_do = false;
        break;
      case ':':
        if (colon_is_special) needs.quotes = true;
        break;
      case '!':
      case '"':
      case '$':
      case '&':
      case '(':
      case ')':
      case '*':
      case ';':
      case '<':
      case '=':
      case '>':
      case '?':
      case '[':
      case '\\':
      case '^':
      case '`':
      case '|':
        needs.quotes = true;
        needs.double_quotes_do = false;
        break;
      default:
        if (!is_printable(c)) {
          needs.quotes = true;
          needs.double_quotes_do = false;
        }
        break;
    }
  }
  return needs;
}

// \n and its kin by their letters, any other byte in three octal digits.
void put_escape(OutputBuffer& to, unsigned char c) {
  constexpr std::string_view letters = "abtnvfr";  // bytes 7 to 13
  to.put('\\');
  if (c >= 7 && c <= 13) return to.put(letters[c - 7]);
  to.put(static_cast<char>('0' + (c >> 6)));
  to.put(static_cast<char>('0' + (c >> 3 & 7)));
  to.put(static_cast<char>('0' + (c & 7)));
}

// 'text', a single quote as '\'' and a run of other bytes as '$'\001\002'' between the
// quoted pieces.
void put_single_quoted(OutputBuffer& to, std::string_view text) {
  to.put('\'');
  bool escaping = false;
  for (char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (!is_printable(c)) {
      if (!escaping) to.put("'$'");
      escaping = true;
      put_escape(to, c);
      continue;
    }
    if (escaping) to.put("''");
    escaping = false;
    if (c == '\'') to.put("'\\''");
    else to.put(byte);
  }
  to.put('\'');
}

void put_as_shell_word(OutputBuffer& to, std::string_view text, bool always, bool colon_is_special) {
  const Needs needs = needs_of(text, colon_is_special);
  if (!needs.quotes && !always) return to.put(text);
  if (needs.single_quote && needs.double_quotes_do) {
    to.put('"');
    to.put(text);
    return to.put('"');
  }
  put_single_quoted(to, text);
}

}  // namespace

void put_quoted_file_name(OutputBuffer& to, std::string_view name) { put_as_shell_word(to, name, false, true); }

void put_quoted(OutputBuffer& to, std::string_view text) { put_as_shell_word(to, text, true, false); }

namespace {

void put_error_after(OutputBuffer& messages, int error_number) {
  messages.put(": ");
  messages.put(std::strerror(error_number));
  messages.put('\n');
}

}  // namespace

void put_file_error(OutputBuffer& messages, std::string_view name, int error_number) {
  messages.put("keyline-check: ");
  put_quoted_file_name(messages, name);
  put_error_after(messages, error_number);
}

void put_error(OutputBuffer& messages, std::string_view what, int error_number) {
  messages.put("keyline-check: ");
  messages.put(what);
  put_error_after(messages, error_number);
}

}  // namespace keyline_check
