#pragma once
// The verdicts on a file's lines, through the keyline library's batch kernel: it gives
// each line's outcome and computed check character at once, so only the lines it does not
// settle (those the tool's own rules may refuse) are looked at one by one, and no line is
// verified twice. Where no passed line is reported, stretches of lines that all pass are
// only counted; a stretch that holds a line that does not is verified without being asked
// again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keyline/keyline.h"
#include "tools/keyline_check/input/block.h"
#include "tools/keyline_check/input/lines.h"
#include "tools/keyline_check/verdict/settings.h"
#include "tools/keyline_check/verdict/sink.h"
#include "tools/keyline_check/verdict/tally.h"

namespace keyline_check {

// What every line of a run is checked with.
struct BlockRun {
  keyline::Scheme scheme;
  ReportSettings settings;
};

// Lines settled at a time: their outcomes, ends and reports stay in the cache.
inline constexpr std::size_t kernel_lines = 512;

struct Checked {
  std::uint64_t lines;
  std::size_t bytes;  // newlines included
};

class LineChecker {
 public:
  LineChecker(const BlockRun& run, Sink& sink, Tally& tally) : run_(run), sink_(&sink), tally_(&tally) {}
  // The lines checked from here on go to `sink` and are counted into `tally`.
  void report_into(Sink& sink, Tally& tally) {
    sink_ = &sink;
    tally_ = &tally;
  }

  // Checks lines from the start of `text` (whole lines, the last of the input perhaps
  // without its newline), numbered from `first_line`: counts each into the tally and gives
  // the sink at most `most_lines` of them (at least one), of which it holds the reports
  // until the next call. Lines that are only counted may be more.
  Checked check(std::string_view text, std::uint64_t first_line, std::size_t most_lines);
  // Every line of `text`, as many at a time as the sink holds, until the output has
  // failed (`failed()`) or, after some lines were checked, the text is no longer what the
  // input holds (`!sound()`: a map of a file cut short reads zeros): the reports and
  // counts of those lines are then taken back, so that none of them is ever written.
  template <class Sound, class Failed>
  Checked check_while(std::string_view text, std::uint64_t first_line, Sound sound, Failed failed) {
    Checked all{0, 0};
    while (all.bytes < text.size() && !failed()) {
      const std::size_t lines = sink_->hold(kernel_lines);
      const Sink::Mark mark = sink_->mark();
      const Tally before = *tally_;
      const Checked checked = check(text.substr(all.bytes), first_line + all.lines, lines);
      if (!sound()) {
        sink_->take_back(mark);
        *tally_ = before;
        start_over();
        break;
      }
      all.lines += checked.lines;
      all.bytes += checked.bytes;
    }
    return all;
  }
  // A block's lines, as check_while takes them; a block that is one long line, as
  // check_long_line does.
  template <class Sound, class Failed>
  Checked check_block(const Block& block, std::uint64_t first_line, Sound sound, Failed failed) {
    if (block.is_long_line) {
      check_long_line(block.long_line, first_line);
      return {1, 0};
    }
    start_over();
    return check_while(block.text, first_line, sound, failed);
  }
  // One line longer than a block, of which only the first bytes are held.
  void check_long_line(const Line& line, std::uint64_t number);
  // The text given next does not follow what was checked: what was known of it is let go.
  void start_over() { failing_bytes_ = 0; }

 private:
  Checked verify(std::string_view text, std::uint64_t first_line, std::size_t most_lines);
  Checked compute(std::string_view text, std::uint64_t first_line, std::size_t most_lines);
  void settle(std::uint64_t first_line, std::string_view text, std::size_t count, const std::uint64_t* counts);

  const BlockRun& run_;
  Sink* sink_;
  Tally* tally_;
  // Bytes from the start of the next text that hold a line that does not pass: verified
  // without asking the all-pass test again.
  std::size_t failing_bytes_ = 0;
  keyline::Outcome outcomes_[kernel_lines];
  char checks_[kernel_lines];
  std::size_t ends_[kernel_lines];
  std::uint8_t verdicts_[kernel_lines];
  SettledLine apart_[kernel_lines];
};

}  // namespace keyline_check
