// One file of mixed lines (mixed_lines.txt: CR LF lines, a lone CR inside a line, blank
// lines of spaces and tabs, trailing spaces, NUL bytes, lines longer than a field, valid
// and invalid keylines of every scheme, a last line without its LF that ends in a CR)
// through keyline-check's JSON report (the tool on the scalar path) and through the
// library's batch entries, on the path KEYLINE_BATCH_PATH names: in every scheme, verifying and computing, each line
// must get the same answer from both. The tool's own outcomes map onto the library's: a
// line with a NUL is one the library does not pass, a line longer than its field may be
// anything to the library where its trailing spaces made it so. A blank line may have no
// report at all. tests/python/test_same_lines.py holds Python's buffer calls to the same
// reports.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json_check.h"
#include "keyline/keyline.h"
#include "tool_run.h"

namespace {

using keyline::Outcome;
using Record = std::map<std::string, std::string>;

std::string mixed_lines() {
  std::ifstream in(MIXED_LINES_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool's report of each line, by its number.
std::map<std::size_t, Record> reports_of(const std::string& scheme, bool compute) {
  const batch_test::Scratch scratch;
  std::vector<std::string> arguments{"--scheme", scheme, "--format", "json"};
  if (compute) arguments.emplace_back("--compute");
  arguments.emplace_back(MIXED_LINES_FILE);
  // The tool on the reference path, so that a fault of the path under test shows.
  const batch_test::ToolRun run = scratch.run(arguments, "", {"KEYLINE_BATCH_PATH=scalar"});
  EXPECT_EQ(run.status, 1) << run.err;  // some lines do not pass
  std::map<std::size_t, Record> reports;
  for (const std::string& text : batch_test::lines_of(run.out)) {
    const std::optional<Record> record = batch_test::parse_record(text);
    EXPECT_TRUE(record) << text;
    if (!record || record->at("type") != "line") continue;
    reports[std::stoul(record->at("line"))] = *record;
  }
  return reports;
}

// One line as the library's batch entries answered it.
struct LibraryLine {
  std::string_view content;  // without its end
  Outcome outcome;
  char keyline_check;    // verify_lines' check character
  char data_part_check;  // check_characters_of_lines'
};

std::vector<LibraryLine> library_lines(keyline::Scheme scheme, std::string_view text) {
  const std::size_t count = keyline::count_lines(text);
  std::vector<Outcome> outcomes(count);
  std::vector<char> checks(count);
  std::vector<char> data_part_checks(count);
  std::vector<std::size_t> ends(count);
  std::vector<std::size_t> data_part_ends(count);
  const keyline::LinesVerified verified =
      keyline::verify_lines(scheme, text, outcomes.data(), checks.data(), ends.data(), count);
  const keyline::LinesVerified data_parts =
      keyline::check_characters_of_lines(scheme, text, data_part_checks.data(), data_part_ends.data(), count);
  EXPECT_EQ(verified.lines, count);
  EXPECT_EQ(verified.bytes, text.size());
  EXPECT_EQ(data_parts.lines, count);
  EXPECT_EQ(data_part_ends, ends);
  std::vector<LibraryLine> lines;
  for (std::size_t i = 0, start = 0; i < count; start = ends[i++] + 1) {
    const std::string_view content = text.substr(start, ends[i] - start);
    lines.push_back({content.ends_with('\r') ? content.substr(0, content.size() - 1) : content, outcomes[i], checks[i],
                     data_part_checks[i]});
  }
  return lines;
}

std::string check_field(char check) { return check == '\0' ? "null" : std::string(1, check); }

// Whether the tool's verdict on a line, verifying it, is the library's.
void expect_same_keyline_answer(const Record& report, const LibraryLine& line) {
  const std::string& outcome = report.at("outcome");
  if (outcome == "contains-nul") {
    EXPECT_NE(line.content.find('\0'), std::string_view::npos);
    EXPECT_NE(line.outcome, Outcome::passed);
  } else if (outcome == "too-long") {
    EXPECT_GT(line.content.size(), keyline::keyline_width);
    // Within a field but for its trailing spaces, the library verifies the keyline.
    EXPECT_EQ(line.outcome == Outcome::too_long,
              keyline::without_trailing_spaces(line.content).size() > keyline::keyline_width);
  } else {
    EXPECT_EQ(outcome, keyline::outcome_name(line.outcome));
    EXPECT_EQ(report.at("check"), check_field(line.keyline_check));
  }
}

// The same for a line taken as a data part.
void expect_same_data_part_answer(const Record& report, const LibraryLine& line) {
  const std::string& outcome = report.at("outcome");
  if (outcome == "computed") {
    EXPECT_NE(line.data_part_check, '\0');
    EXPECT_EQ(report.at("check"), check_field(line.data_part_check));
    EXPECT_EQ(report.at("data"), keyline::without_trailing_spaces(line.content));
  } else if (outcome == "too-long") {
    EXPECT_GT(line.content.size(), keyline::data_part_width);
    if (keyline::without_trailing_spaces(line.content).size() > keyline::data_part_width) {
      EXPECT_EQ(line.data_part_check, '\0');
    }
  } else {
    // Blank, invalid characters, a NUL: none has a check character.
    EXPECT_EQ(line.data_part_check, '\0');
    EXPECT_EQ(outcome == "blank", line.outcome == Outcome::blank);
  }
}

TEST(SameLines, ToolAndLibraryAnswerEveryLineAlike) {
  const std::string text = mixed_lines();
  ASSERT_FALSE(text.empty()) << MIXED_LINES_FILE;
  for (const keyline::SchemeNames& scheme : keyline::schemes) {
    const std::vector<LibraryLine> lines = library_lines(scheme.scheme, text);
    for (const bool compute : {false, true}) {
      const std::map<std::size_t, Record> reports = reports_of(std::string(scheme.name), compute);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const LibraryLine& line = lines[i];
        SCOPED_TRACE(std::string(scheme.name) + (compute ? " --compute" : "") + " line " + std::to_string(i + 1));
        const auto report = reports.find(i + 1);
        if (report == reports.end()) {
          // Only a blank line may go without a report.
          EXPECT_EQ(line.outcome, Outcome::blank);
          continue;
        }
        EXPECT_EQ(report->second.at("length"), std::to_string(line.content.size()));
        if (compute) expect_same_data_part_answer(report->second, line);
        else expect_same_keyline_answer(report->second, line);
      }
      if (!reports.empty()) {
        EXPECT_LE(reports.rbegin()->first, lines.size());
      }
    }
    // The file has lines of every kind in every scheme.
    const auto has = [&](Outcome outcome) {
      for (const LibraryLine& line : lines)
        if (line.outcome == outcome) return true;
      return false;
    };
    for (const Outcome outcome : {Outcome::passed, Outcome::invalid_check_digit, Outcome::invalid_characters,
                                  Outcome::blank, Outcome::too_long})
      EXPECT_TRUE(has(outcome)) << keyline::outcome_name(outcome);
  }
}

}  // namespace
