// The JSON Lines report: a record of type "line" for each reported input line, and one of
// type "summary" at the end of the run.

#include "tools/keyline_check/report/escaping.h"
#include "tools/keyline_check/report/printer.h"

namespace keyline_check {
namespace {

constexpr auto tails = outcome_tails("\"}\n");

// What follows a plain keyline of each length up to a field's, to its check character
// (`"},"length":16,"check":"`), in a piece of a fixed size that is copied whole.
constexpr std::array<OutcomeTail, kept_text_width + 1> length_pieces() {
  std::array<OutcomeTail, kept_text_width + 1> pieces{};
  for (std::size_t length = 0; length < pieces.size(); ++length) {
    OutcomeTail& piece = pieces[length];
    for (char c : std::string_view("\"},\"length\":")) piece.bytes[piece.size++] = c;
    if (length >= 10) piece.bytes[piece.size++] = static_cast<char>('0' + length / 10);
    piece.bytes[piece.size++] = static_cast<char>('0' + length % 10);
    for (char c : std::string_view(",\"check\":\"")) piece.bytes[piece.size++] = c;
  }
  return pieces;
}
constexpr auto lengths = length_pieces();

// {"type":"line","file":FILE,"line":
char* put_file(char* to, std::string_view name) {
  to = put_bytes(to, "{\"type\":\"line\",\"file\":");
  to = put_json_bytes(to, name);
  return put_bytes(to, ",\"line\":");
}

class JsonPrinter final : public Printer {
 public:
  JsonPrinter(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages)
      : Printer(settings, out, messages, put_file) {}

  void lines(const SettledLines& lines) override {
    each_reported(lines, [this](char* to, const SettledLine& line, LineNumber& number, std::string_view prefix) {
      return record(to, line, number, prefix);
    });
  }

 private:
  char* record(char* to, const SettledLine& line, LineNumber& number, std::string_view prefix) const {
    to = put_prefix(to, prefix);
    to = number.put(to);
    // "keyline" is the keyline the line stands for in every mode: the line as read when
    // verifying, the data part with its computed check character when computing.
    if (mode_ == Mode::compute && line.outcome == LineOutcome::computed && line.text_is_plain) {
      to = put_bytes(to, ",\"data\":{\"text\":\"");
      to = put_short(to, line.shown());
      to = put_bytes(to, "\"},\"keyline\":{\"text\":\"");
      to = put_short(to, line.shown());
      *to++ = line.check_character;
      to = put_bytes(to, "\"},\"length\":");
      return finish(to, line);
    }
    if (mode_ == Mode::compute) {
      to = put_bytes(to, ",\"data\":");
      to = line.text_is_plain ? put_json_plain(to, line.shown()) : put_json_bytes(to, line.shown());
      to = put_bytes(to, ",\"keyline\":");
      if (line.outcome == LineOutcome::computed) {
        char keyline[kept_text_width + 1];
        line.shown().copy(keyline, kept_text_width);
        keyline[line.text_size] = line.check_character;
        to =
            put_json_bytes(to, {keyline, line.text_size + std::size_t{1}});  // seldom: a data part with spaces after it
      } else {
        to = put_bytes(to, "null");
      }
    } else if (line.text_is_plain) {
      // Passed, or another check character: a whole line of a field's width at most, and
      // a check character computed for it.
      to = put_bytes(to, ",\"keyline\":{\"text\":\"");
      to = put_short(to, line.shown());
      to = put_tail(to, lengths[line.text_size]);
      *to++ = line.check_character;
      to = put_bytes(to, "\",\"outcome\":\"");
      return put_tail(to, tails[static_cast<std::size_t>(line.outcome)]);
    } else {
      to = put_bytes(to, ",\"keyline\":");
      to = put_json_bytes(to, line.shown());
    }
    to = put_bytes(to, ",\"length\":");
    return finish(to, line);
  }

  // From the length on.
  static char* finish(char* to, const SettledLine& line) {
    to = put_small_decimal(to, line.length);
    // The keyline of a line too long for the field is its first bytes alone.
    if (line.was_cut()) to = put_bytes(to, ",\"cut\":true");
    if (line.check_character != '\0') {
      // A check character is a digit or a letter, which JSON carries as it is.
      to = put_bytes(to, ",\"check\":\"");
      *to++ = line.check_character;
      to = put_bytes(to, "\",\"outcome\":\"");
    } else {
      to = put_bytes(to, ",\"check\":null,\"outcome\":\"");
    }
    return put_tail(to, tails[static_cast<std::size_t>(line.outcome)]);
  }

 public:
  // {"type":"summary","lines":N,"blank_lines":N,"counts":{"passed":N,...},"exit_status":S}:
  // every line, the blank lines passed over (which have no outcome), and every outcome
  // counted, none left out.
  void summary(const Tally& tally, int exit_status) override {
    out_.put("{\"type\":\"summary\",\"lines\":");
    out_.put_number(tally.lines());
    out_.put(",\"blank_lines\":");
    out_.put_number(tally.blank_lines_passed_over(settings_));
    char separator = '{';
    out_.put(",\"counts\":");
    for (std::size_t i = 0; i < line_outcome_count; ++i) {
      const auto outcome = static_cast<LineOutcome>(i);
      out_.put(separator);
      out_.put('"');
      out_.put(outcome_name(outcome));
      out_.put("\":");
      out_.put_number(tally.named_count(outcome, settings_));
      separator = ',';
    }
    out_.put("},\"exit_status\":");
    out_.put_number(static_cast<std::uint64_t>(exit_status));
    out_.put("}\n");
  }
};

}  // namespace

std::unique_ptr<Printer> make_json_printer(const ReportSettings& settings, OutputBuffer& out, OutputBuffer& messages) {
  return std::make_unique<JsonPrinter>(settings, out, messages);
}

}  // namespace keyline_check
