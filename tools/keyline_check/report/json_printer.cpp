// The JSON Lines report: a record of type "line" for each reported input line, and one of
// type "summary" at the end of the run.

#include "tools/keyline_check/report/escaping.h"
#include "tools/keyline_check/report/printer.h"

namespace keyline_check {
namespace {

constexpr auto tails = outcome_tails("\"}\n");

class JsonPrinter final : public Printer {
 public:
  JsonPrinter(Mode mode, OutputBuffer& out, OutputBuffer& messages) : Printer(out, messages), mode_(mode) {}

  void begin_file(std::string_view name) override {
    set_prefix(name, [name](char* to) {
      to = put_bytes(to, "{\"type\":\"line\",\"file\":");
      to = put_json_bytes(to, name);
      return put_bytes(to, ",\"line\":");
    });
  }

  void line(std::uint64_t number, const Line& line, const LineVerdict& verdict) override {
    if (file_prefix_.empty()) {
      out_.put("{\"type\":\"line\",\"file\":");
      put_json_bytes(out_, file_name_);
      out_.put(",\"line\":");
    }
    char* to = out_.claim(record_room());
    to = put_prefix(to);
    to = put_line_number(to, number);
    // "keyline" is the keyline the line stands for in every mode: the line as read when
    // verifying, the data part with its computed check character when computing.
    if (mode_ == Mode::compute && verdict.outcome == LineOutcome::computed && verdict.text_is_plain) {
      to = put_bytes(to, ",\"data\":{\"text\":\"");
      to = put_short(to, verdict.text);
      to = put_bytes(to, "\"},\"keyline\":{\"text\":\"");
      to = put_short(to, verdict.text);
      *to++ = verdict.check_character;
      to = put_bytes(to, "\"},\"length\":");
      return finish(to, line, verdict);
    }
    if (mode_ == Mode::compute) {
      to = put_bytes(to, ",\"data\":");
      to = verdict.text_is_plain ? put_json_plain(to, verdict.text) : put_json_bytes(to, verdict.text);
      to = put_bytes(to, ",\"keyline\":");
      if (verdict.outcome == LineOutcome::computed) {
        char keyline[kept_prefix_width + 1];
        verdict.text.copy(keyline, kept_prefix_width);
        keyline[verdict.text.size()] = verdict.check_character;
        to = put_json_bytes(to, {keyline, verdict.text.size() + 1});  // seldom: a data part with spaces after it
      } else {
        to = put_bytes(to, "null");
      }
    } else if (verdict.text_is_plain) {
      to = put_bytes(to, ",\"keyline\":{\"text\":\"");
      to = put_short(to, verdict.text);
      to = put_bytes(to, "\"},\"length\":");
      return finish(to, line, verdict);
    } else {
      to = put_bytes(to, ",\"keyline\":");
      to = put_json_bytes(to, verdict.text);
    }
    to = put_bytes(to, ",\"length\":");
    finish(to, line, verdict);
  }

 private:
  // From the length on.
  void finish(char* to, const Line& line, const LineVerdict& verdict) {
    to = put_small_decimal(to, line.length);
    // The keyline of a line too long for the field is its first bytes alone.
    if (was_cut(line, verdict)) to = put_bytes(to, ",\"cut\":true");
    if (verdict.check_character != '\0') {
      // A check character is a digit or a letter, which JSON carries as it is.
      to = put_bytes(to, ",\"check\":\"");
      *to++ = verdict.check_character;
      to = put_bytes(to, "\",\"outcome\":\"");
    } else {
      to = put_bytes(to, ",\"check\":null,\"outcome\":\"");
    }
    out_.commit(put_tail(to, tails[static_cast<std::size_t>(verdict.outcome)]));
  }


  // {"type":"summary","lines":N,"counts":{"passed":N,...},"exit_status":S}, every
  // outcome counted, none left out.
  void summary(const Tally& tally, int exit_status) override {
    out_.put("{\"type\":\"summary\",\"lines\":");
    out_.put_number(tally.lines());
    char separator = '{';
    out_.put(",\"counts\":");
    for (std::size_t i = 0; i < line_outcome_count; ++i) {
      const auto outcome = static_cast<LineOutcome>(i);
      out_.put(separator);
      out_.put('"');
      out_.put(outcome_name(outcome));
      out_.put("\":");
      out_.put_number(tally.count_of(outcome));
      separator = ',';
    }
    out_.put("},\"exit_status\":");
    out_.put_number(static_cast<std::uint64_t>(exit_status));
    out_.put("}\n");
  }

  Mode mode_;
};

}  // namespace

std::unique_ptr<Printer> make_json_printer(Mode mode, OutputBuffer& out, OutputBuffer& messages) {
  return std::make_unique<JsonPrinter>(mode, out, messages);
}

}  // namespace keyline_check
