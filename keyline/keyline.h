#if __cplusplus < 201703L
#error "keyline/keyline.h needs C++17 or later: compile with -std=c++17 or a later standard"
#endif
#pragma once
// Check characters of keylines, the coded lines printed on payment slips: a keyline is its
// data part (at most 15 characters) followed by the check character, and trailing spaces
// are not part of it.
//
// Every function here is noexcept, allocates nothing and keeps no state; a result that
// refers to text is a view into the caller's own text. The header needs C++17.
//
//   keyline::is_valid(keyline::Scheme::mod10_standard, "12345674")          // true
//   keyline::check_character(keyline::Scheme::mod21, "ABC12")               // 'S'
//   keyline::verify(keyline::Scheme::mod10_reverse, "79927398714").outcome  // invalid_check_digit

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The library's version as this header declares it; keyline::version() gives the one of
// the library a program runs with. The build stops where these differ from the project's.
#define KEYLINE_VERSION_MAJOR 1
#define KEYLINE_VERSION_MINOR 0
#define KEYLINE_VERSION_PATCH 0

// Marks what a shared build of the library exports; nothing else is visible.
#if defined(__GNUC__)
#define KEYLINE_API __attribute__((visibility("default")))
#else
#define KEYLINE_API
#endif

namespace keyline {

enum class Scheme : std::uint8_t { mod10_standard, mod10_reverse, mod21 };
// A Scheme value that is none of these (a cast from a wrong number) is answered by every
// function below with no check character and Outcome::unknown_scheme, never with the
// arithmetic of another scheme.

// Every scheme with its name on a command line and its name for people, in the order a
// screen offers them.
struct SchemeNames {
  Scheme scheme;
  std::string_view name;   // "mod10", "mod10-reverse", "mod21"
  std::string_view title;  // "MOD 10 standard", "MOD 10 reverse", "MOD 21"
};
inline constexpr SchemeNames schemes[] = {
    {Scheme::mod10_standard, "mod10", "MOD 10 standard"},
    {Scheme::mod10_reverse, "mod10-reverse", "MOD 10 reverse"},
    {Scheme::mod21, "mod21", "MOD 21"},
};

// The only characters a data part may hold, in every scheme. Nothing is folded to upper case.
inline constexpr std::string_view keyline_characters = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A keyline holds at most 16 characters: at most 15 data characters and the check character.
inline constexpr std::size_t keyline_width = 16;
inline constexpr std::size_t data_part_width = 15;

enum class Outcome : std::uint8_t {
  passed,               // the typed check character is the computed one
  invalid_check_digit,  // a valid data part, but another check character was typed
  invalid_characters,   // the data part holds a character outside keyline_characters
  blank,                // nothing but spaces: there is no check character to verify
  too_long,             // more than keyline_width characters before the trailing spaces
  unknown_scheme,       // the call was wrong: the Scheme value is none of the enum's, so
                        // no check character was computed (every entry point answers so)
};

// Why a keyline passed or not.
struct Verification {
  Outcome outcome;
  // Position of the last character that is not a space; 0 for a blank keyline. Spaces
  // before it, leading or embedded, belong to the keyline (and are invalid characters).
  std::size_t length;
  // The characters before the check character: a view into the keyline given to verify,
  // valid as long as that text is. Empty for a blank or too long keyline.
  std::string_view data_part;
  // The check character computed from the data part: only for passed and
  // invalid_check_digit, empty otherwise.
  std::optional<char> check_character;
};

// The text without its trailing spaces, as a keyline is measured.
constexpr std::string_view without_trailing_spaces(std::string_view text) noexcept {
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == ' ') --length;
  return text.substr(0, length);
}

// The check character of a data part (a keyline without its check character): a digit for
// the MOD 10 schemes, a letter "A" to "U" for MOD 21. Empty when the data part holds a
// character outside keyline_characters (a space included) or more than data_part_width
// characters. An empty data part has a check character too.
KEYLINE_API std::optional<char> check_character(Scheme scheme, std::string_view data_part) noexcept;

// Verifies a complete keyline: the data part, then the check character as typed, then
// any number of spaces. The typed check character is compared as it is: a lower-case
// letter or any other character that the scheme never computes does not match.
KEYLINE_API Verification verify(Scheme scheme, std::string_view keyline) noexcept;

// True exactly when verify gives Outcome::passed.
KEYLINE_API bool is_valid(Scheme scheme, std::string_view keyline) noexcept;

// Many lines in one call. On x86-64 the work is done with the widest vector unit the
// processor has, chosen once at run time (the environment variable KEYLINE_BATCH_PATH,
// "scalar", "sse4.2", "avx2", "avx512" or "avx512vbmi", names another where the processor
// can run it, for comparing them; any other value is named once on standard error, and
// the widest is taken); the answers are the same on every path. Nothing past the given
// text is ever read.
//
// What a line of a text is, for every entry below:
// - A line ends at its LF, or at a CR and the LF (the CR belongs to the end, not to the
//   line). The last line of a text may have no LF: it ends at the end of the text, and a
//   CR just before that is part of its end too. A CR anywhere else is a character of the
//   line. A text that ends in a LF has no empty line after it.
// - A line's end, as line_ends and `bytes` give it, is the offset of its LF (for a CR LF,
//   of the LF, not of the CR), or text.size() for a last line without one.
// - A blank line, empty or of nothing but spaces and tabs, is no keyline: verify_lines
//   gives it Outcome::blank and no check character, check_characters_of_lines no check
//   character, and it never passes for count_lines_if_all_pass.
// - Any other line is verified as verify does (trailing spaces are not part of a keyline;
//   too_long past keyline_width), and is taken as a data part as check_character takes
//   it once its trailing spaces are dropped.
// line_content and is_blank_line, below, are the rule for one line.

// The line that starts a text or follows a LF, without its end: `line` is its bytes up to
// its LF, or up to the end of the text.
constexpr std::string_view line_content(std::string_view line) noexcept {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Whether a line without its end (line_content) is blank: empty, or nothing but spaces
// and tabs.
constexpr bool is_blank_line(std::string_view content) noexcept {
  for (const char c : content)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// What verify_lines did: the lines it verified and the bytes they took, line ends included.
struct LinesVerified {
  std::size_t lines;
  std::size_t bytes;
};

// Verifies the lines of `text` in order and writes the outcome of line i to outcomes[i]
// and, unless line_ends is null, the offset of its end to line_ends[i]. It stops after
// `capacity` lines or at the end of the text. Call again from `bytes` on for the rest.
KEYLINE_API LinesVerified verify_lines(Scheme scheme, std::string_view text, Outcome* outcomes, std::size_t* line_ends,
                                       std::size_t capacity) noexcept;

// As verify_lines, and writes the check character computed for line i to
// check_characters[i] (unless it is null): the one verify gives, '\0' where it gives none.
// A report of the lines that did not pass needs nothing more.
KEYLINE_API LinesVerified verify_lines(Scheme scheme, std::string_view text, Outcome* outcomes, char* check_characters,
                                       std::size_t* line_ends, std::size_t capacity) noexcept;

// Takes each line of `text` as a data part, its trailing spaces dropped (any other space
// is an invalid character), and writes its check character to check_characters[i]: the
// one check_character gives, '\0' where it gives none and for a blank line. Line ends,
// capacity and the result are as for verify_lines.
KEYLINE_API LinesVerified check_characters_of_lines(Scheme scheme, std::string_view text, char* check_characters,
                                                    std::size_t* line_ends, std::size_t capacity) noexcept;

// The name of the path the batch entries take: "scalar", "sse4.2", "avx2", "avx512" or
// "avx512vbmi".
KEYLINE_API std::string_view batch_path_name() noexcept;

// The number of lines in `text`: its LFs, and one more for a last line without one. The
// same lines verify_lines goes through.
KEYLINE_API std::size_t count_lines(std::string_view text) noexcept;

// The number of lines in `text` when every one of them passes and, without its end but
// with its trailing spaces, fits a keyline field of keyline_width characters; empty as
// soon as one does not. Most lines of a file of keylines do: this answers for all of them at once.
KEYLINE_API std::optional<std::size_t> count_lines_if_all_pass(Scheme scheme, std::string_view text) noexcept;

// The outcome of each of `count` keylines into outcomes[0..count), as verify gives it: these
// are keylines, not lines, so a CR or a tab is a character like any other.
KEYLINE_API void verify_keylines(Scheme scheme, const std::string_view* keylines, std::size_t count,
                                 Outcome* outcomes) noexcept;

// The scheme of a command-line name ("mod10", "mod10-reverse", "mod21"), matched exactly;
// empty for any other text.
KEYLINE_API std::optional<Scheme> scheme_from_name(std::string_view name) noexcept;
// The command-line name of a scheme: scheme_from_name(scheme_name(s)) is s.
KEYLINE_API std::string_view scheme_name(Scheme scheme) noexcept;
// The name for people: "MOD 10 standard", "MOD 10 reverse", "MOD 21".
KEYLINE_API std::string_view scheme_title(Scheme scheme) noexcept;

// The version of the library the program runs with, "MAJOR.MINOR.PATCH": with a shared
// library it may be newer than the KEYLINE_VERSION_* the program was compiled with.
KEYLINE_API std::string_view version() noexcept;

// "passed", "invalid-check-digit", "invalid-characters", "blank", "too-long",
// "unknown-scheme".
KEYLINE_API std::string_view outcome_name(Outcome outcome) noexcept;

}  // namespace keyline
