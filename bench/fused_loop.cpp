// The one-core yardstick for keyline-check's text report: one plain loop, scalar and on
// one thread, that reads a file of keylines, verifies each by MOD 10 standard and writes
// the report keyline-check writes for it, "FILE:LINE: KEYLINE CHECK OUTCOME", byte for
// byte. bench/batch_speed.sh times it beside the tool, which should be no slower.
//
//   fused_loop FILE    the report on standard output; exit 1 when a line did not pass
//
// Only lines of 16 keyline characters are handled, as generate_keylines writes them; any
// other line stops it with exit 2. It is a yardstick, not a tool.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t width = 16;  // 15 data characters, then the check character
constexpr std::string_view keyline_characters = "/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr unsigned byte_of(char c) { return static_cast<unsigned char>(c); }

// What a byte adds to the sum at a weight: the decimal digits of value times weight, added
// up, where a keyline character's value is the low four bits of its code (A, Q and 1 are
// all 1). Any other byte gets the bit `not_keyline`, which no digit sum reaches.
constexpr std::uint8_t not_keyline = 0x80;
using ByteTable = std::array<std::uint8_t, 256>;
constexpr ByteTable digit_sums_at(unsigned weight) {
  ByteTable table{};
  table.fill(not_keyline);
  for (char c : keyline_characters) {
    const unsigned product = (byte_of(c) & 15) * weight;
    table[byte_of(c)] = static_cast<std::uint8_t>(product / 10 + product % 10);
  }
  return table;
}
// The leftmost data character weighs 2, the next 1, and so on.
constexpr ByteTable weight_two = digit_sums_at(2), weight_one = digit_sums_at(1);

// The check digit of each sum (at most 8 * 10 + 7 * 9): what brings it to a multiple of ten.
constexpr std::array<char, 256> check_of_sum = [] {
  std::array<char, 256> checks{};
  for (std::size_t sum = 0; sum < checks.size(); ++sum) checks[sum] = "0987654321"[sum % 10];
  return checks;
}();

// Each outcome with the newline after it, padded so that it is copied whole in one move.
struct Tail {
  char bytes[24];
  std::size_t size;
};
constexpr Tail passed{"passed\n", 7}, failed{"invalid-check-digit\n", 20};

// The file name as the text report shows it: printable ASCII as it is, a backslash doubled,
// any other byte as \xHH.
std::string escaped(std::string_view name) {
  std::string shown;
  for (char c : name) {
    if (c == '\\') shown += "\\\\";
    else if (c >= ' ' && c <= '~') shown += c;
    else shown += {'\\', 'x', "0123456789abcdef"[byte_of(c) >> 4], "0123456789abcdef"[byte_of(c) & 15]};
  }
  return shown;
}

// Stops at a line of another shape than generate_keylines writes.
int not_a_keyline(const char* name, std::string_view number) {
  std::fprintf(stderr, "fused_loop: %s:%.*s: not 16 keyline characters\n", name, static_cast<int>(number.size()),
               number.data());
  return 2;
}

bool write_all(const char* from, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(1, from, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    from += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fused_loop FILE\n", stderr);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::fprintf(stderr, "fused_loop: %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }

  // The head of every record, "FILE:LINE: ", with the line number kept in it as ASCII
  // digits and counted up in place; padded so that it is copied in moves of 16 bytes.
  std::string head = escaped(argv[1]) + ":0: ";
  const std::size_t digits_from = head.size() - 3;
  std::size_t digits_to = digits_from + 1;  // one past the last digit
  head.resize(head.size() + 64);

  constexpr std::size_t input_size = std::size_t{256} << 10, output_size = std::size_t{1} << 20;
  std::vector<char> input(input_size), output(output_size + head.size() + 64);
  char* to = output.data();
  const char* const flush_at = output.data() + output_size;
  bool all_passed = true;
  std::size_t kept = 0;  // the start of a line that the last read cut, moved to the front
  for (bool at_end = false; !at_end;) {
    const ssize_t got = ::read(fd, input.data() + kept, input_size - kept);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::fprintf(stderr, "fused_loop: %s: %s\n", argv[1], std::strerror(errno));
      return 2;
    }
    at_end = got == 0;
    const char* line = input.data();
    const char* const end = line + kept + static_cast<std::size_t>(got);
    while (line < end) {
      const char* newline = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
      if (newline == nullptr) {
        if (!at_end) break;  // the rest of the line is in the next read
        newline = end;       // a last line without a newline
      }

      // The next line number: trailing nines become zeros and the digit before them goes
      // up; all nines become a 1 followed by one zero more.
      std::size_t i = digits_to;
      while (i > digits_from && head[i - 1] == '9') head[--i] = '0';
      if (i > digits_from) {
        ++head[i - 1];
      } else {
        head[digits_from] = '1';
        head[digits_to++] = '0';
        head[digits_to] = ':';
        head[digits_to + 1] = ' ';
      }

      const std::string_view number(head.data() + digits_from, digits_to - digits_from);
      if (newline - line != static_cast<std::ptrdiff_t>(width)) return not_a_keyline(argv[1], number);
      unsigned sum = 0, seen = weight_one[byte_of(line[width - 1])];  // the typed check character too
      for (std::size_t k = 0; k + 1 < width; ++k) {
        const unsigned add = (k % 2 == 0 ? weight_two : weight_one)[byte_of(line[k])];
        sum += add;
        seen |= add;
      }
      if ((seen & not_keyline) != 0) return not_a_keyline(argv[1], number);
      const char check = check_of_sum[sum];
      const bool pass = line[width - 1] == check;
      all_passed = all_passed && pass;
      const Tail& tail = pass ? passed : failed;

      const std::size_t head_size = digits_to + 2;
      for (std::size_t k = 0; k < head_size; k += 16) std::memcpy(to + k, head.data() + k, 16);
      to += head_size;
      std::memcpy(to, line, width);
      to[width] = ' ';
      to[width + 1] = check;
      to[width + 2] = ' ';
      std::memcpy(to + width + 3, tail.bytes, sizeof tail.bytes);
      to += width + 3 + tail.size;
      if (to >= flush_at) {
        if (!write_all(output.data(), static_cast<std::size_t>(to - output.data()))) return 2;
        to = output.data();
      }
      line = newline + 1;
    }
    kept = line < end ? static_cast<std::size_t>(end - line) : 0;
    if (kept > width) {
      std::fprintf(stderr, "fused_loop: %s: a line longer than 16 characters\n", argv[1]);
      return 2;
    }
    std::memmove(input.data(), line, kept);
  }
  if (!write_all(output.data(), static_cast<std::size_t>(to - output.data()))) return 2;
  ::close(fd);
  return all_passed ? 0 : 1;
}
