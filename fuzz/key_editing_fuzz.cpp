// Any stream of codes from the terminal library, decoded as the program decodes them,
// with unknown escape sequences skipped and the keys applied to one 16-character
// keyline field. Whatever arrives, the field keeps its width, the cursor stays on it,
// only printable characters get in, and no escape sequence holds the reader longer
// than its limit.
//
// Input: a first byte of settings (0x80: the field starts with the next 16 bytes instead
// of spaces; the low five bits: the starting cursor, past the end on purpose), then the
// codes. A code is one byte, or 0xFE followed by two bytes of a 16-bit code (little
// endian), which reaches the library's key codes, ERR and other values outside a byte.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "console/escape_sequence.h"
#include "console/field_editing.h"
#include "console/key_decoding.h"
#include "console/keys.h"
#include "fuzz_check.h"
#include "standard_functions/run_time_error.h"

namespace {

using console::KeyName;
using console::KeyPress;

constexpr std::size_t width = 16;
constexpr int escape = 0x1B;
constexpr std::uint8_t wide_code = 0xFE;

class CodeStream {
 public:
  CodeStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::optional<std::uint8_t> byte() {
    if (at_ >= size_) return std::nullopt;
    return data_[at_++];
  }

  std::optional<int> code() {
    const std::optional<std::uint8_t> first = byte();
    if (!first) return std::nullopt;
    if (*first != wide_code || size_ - at_ < 2) return *first;
    const auto low = static_cast<unsigned>(data_[at_]);
    const auto high = static_cast<unsigned>(data_[at_ + 1]);
    at_ += 2;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool is_printable(char c) { return c >= 0x20 && c <= 0x7E; }

bool all_printable(std::span<const char> field) { return std::all_of(field.begin(), field.end(), is_printable); }

void check_decoding(int code, const KeyPress& key) {
  FUZZ_CHECK(static_cast<std::uint8_t>(key.name) <= static_cast<std::uint8_t>(KeyName::ignored));
  const bool printable_code = code >= 0x20 && code <= 0x7E;
  FUZZ_CHECK(printable_code == (key.name == KeyName::character));
  if (key.name == KeyName::character) {
    FUZZ_CHECK(key.character == static_cast<char>(code));
  } else {
    FUZZ_CHECK(key.character == ' ');
  }
  if (key.name == KeyName::escape) FUZZ_CHECK(code == escape);
  if (key.name == KeyName::function_key) FUZZ_CHECK(key.function_key >= 1 && key.function_key <= 127);
  // Bytes that are no key of the program's (other control characters, the bytes of other
  // alphabets) are ignored, never taken as a character or an editing key.
  if (code >= 0 && code <= 0xFF && !printable_code) {
    const bool known = code == '\n' || code == '\r' || code == escape || code == 0x08 || code == 0x7F;
    if (!known) FUZZ_CHECK(key.name == KeyName::ignored);
  }
}

// The field after removing the character at `at` and filling the last place with a space.
std::array<char, width> closed_gap(const std::array<char, width>& field, std::size_t at) {
  std::array<char, width> result{};
  std::size_t out = 0;
  for (std::size_t i = 0; i < width; ++i)
    if (i != at) result[out++] = field[i];
  result[width - 1] = ' ';
  return result;
}

void check_edit(const std::array<char, width>& before, std::size_t cursor_before, std::span<const char> after,
                std::size_t cursor_after, const KeyPress& key) {
  FUZZ_CHECK(cursor_after <= width);
  std::array<char, width> now{};
  std::copy(after.begin(), after.end(), now.begin());
  const std::size_t cursor = std::min(cursor_before, width);
  switch (key.name) {
    case KeyName::character:
      if (cursor == width) {
        FUZZ_CHECK(now == before && cursor_after == width);
      } else {
        std::array<char, width> expected = before;
        expected[cursor] = key.character;
        FUZZ_CHECK(now == expected && cursor_after == cursor + 1);
      }
      break;
    case KeyName::backspace:
      if (cursor == 0) {
        FUZZ_CHECK(now == before && cursor_after == 0);
      } else {
        FUZZ_CHECK(now == closed_gap(before, cursor - 1) && cursor_after == cursor - 1);
      }
      break;
    case KeyName::delete_character:
      FUZZ_CHECK(cursor_after == cursor);
      FUZZ_CHECK(cursor == width ? now == before : now == closed_gap(before, cursor));
      break;
    case KeyName::end:
      FUZZ_CHECK(now == before);
      FUZZ_CHECK(cursor_after == console::end_of_text(now));
      FUZZ_CHECK(cursor_after == 0 || now[cursor_after - 1] != ' ');
      break;
    default:
      // Moving and every key that does not edit leave the characters alone.
      FUZZ_CHECK(now == before);
      break;
  }
}

[[noreturn]] void run_time_error_is_a_fault() {
  std::fprintf(stderr, "a run-time error stopped key decoding or field editing\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  standard::set_cleanup_before_stop(run_time_error_is_a_fault);
  CodeStream stream(data, size);
  const std::uint8_t settings = stream.byte().value_or(0);

  // The field on the heap at its exact width, so that a write past it is caught.
  const auto storage = std::make_unique<char[]>(width);
  const std::span<char> field(storage.get(), width);
  std::fill(field.begin(), field.end(), ' ');
  if ((settings & 0x80) != 0)
    for (char& c : field) c = static_cast<char>(stream.byte().value_or(' '));
  const bool started_printable = all_printable(field);
  std::size_t cursor = settings & 0x1F;

  while (const std::optional<int> code = stream.code()) {
    if (*code == escape) {
      // As the reader does: bytes right after an Escape are the rest of a sequence.
      std::optional<int> next = stream.code();
      if (next) {
        console::EscapeSequence sequence;
        std::size_t taken = 1;
        while (!sequence.take(*next)) {
          FUZZ_CHECK(taken < console::EscapeSequence::longest);
          next = stream.code();
          if (!next) break;
          ++taken;
        }
        FUZZ_CHECK(taken <= console::EscapeSequence::longest);
        continue;
      }
    }
    const KeyPress key = console::terminal::decode_key(*code);
    check_decoding(*code, key);

    std::array<char, width> before{};
    std::copy(field.begin(), field.end(), before.begin());
    const std::size_t cursor_before = cursor;
    cursor = console::edit_field(field, cursor, key);
    check_edit(before, cursor_before, field, cursor, key);
    if (started_printable) FUZZ_CHECK(all_printable(field));
  }
  return 0;
}
