// The JSON Lines report: one object for each reported input line.

#include "tools/keyline_check/escaping.h"
#include "tools/keyline_check/printer.h"

namespace keyline_check {
namespace {

class JsonPrinter final : public Printer {
 public:
  JsonPrinter(Mode mode, OutputBuffer& out, OutputBuffer& messages) : Printer(out, messages), mode_(mode) {}

  void begin_file(std::string_view name) override {
    set_prefix(name, [name](char* to) {
      to = put_bytes(to, "{\"file\":");
      to = put_json_bytes(to, name);
      return put_bytes(to, ",\"line\":");
    });
  }

  void line(std::uint64_t number, const Line& line, const LineVerdict& verdict) override {
    if (file_prefix_.empty()) {
      out_.put("{\"file\":");
      put_json_bytes(out_, file_name_);
      out_.put(",\"line\":");
    }
    char* to = out_.claim(record_room());
    to = put_piece(to, file_prefix_);
    to = put_short(to, line_number_text(number));
    // "keyline" is the keyline the line stands for in every mode: the line as read when
    // verifying, the data part with its computed check character when computing.
    if (mode_ == Mode::compute) {
      to = put_bytes(to, ",\"data\":");
      to = verdict.text_is_plain ? put_json_plain(to, verdict.text) : put_json_bytes(to, verdict.text);
      to = put_bytes(to, ",\"keyline\":");
      if (verdict.outcome == LineOutcome::computed) {
        char keyline[kept_prefix_width + 1];
        verdict.text.copy(keyline, kept_prefix_width);
        keyline[verdict.text.size()] = verdict.check_character;
        to = put_json_bytes(to, {keyline, verdict.text.size() + 1});
      } else {
        to = put_bytes(to, "null");
      }
    } else {
      to = put_bytes(to, ",\"keyline\":");
      to = verdict.text_is_plain ? put_json_plain(to, verdict.text) : put_json_bytes(to, verdict.text);
    }
    to = put_bytes(to, ",\"length\":");
    to = put_small_decimal(to, line.length);
    to = put_bytes(to, ",\"check\":");
    if (verdict.check_character != '\0') {
      // A check character is a digit or a letter, which JSON carries as it is.
      *to++ = '"';
      *to++ = verdict.check_character;
      *to++ = '"';
    } else {
      to = put_bytes(to, "null");
    }
    to = put_bytes(to, ",\"outcome\":\"");
    to = put_short(to, outcome_name(verdict.outcome));
    to = put_bytes(to, "\"}\n");
    out_.commit(to);
  }

 private:
  Mode mode_;
};

}  // namespace

std::unique_ptr<Printer> make_json_printer(Mode mode, OutputBuffer& out, OutputBuffer& messages) {
  return std::make_unique<JsonPrinter>(mode, out, messages);
}

}  // namespace keyline_check
