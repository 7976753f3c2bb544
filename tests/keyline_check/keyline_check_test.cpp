#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_check.h"
#include "keyline/keyline.h"
#include "tool_run.h"

namespace {
using namespace std::literals;
using batch_test::lines_of;
using batch_test::parse_record;
using batch_test::Scratch;

struct SchemeOption {
  const char* name;
  keyline::Scheme scheme;
};
constexpr SchemeOption all_schemes[] = {
    {"mod10", keyline::Scheme::mod10_standard},
    {"mod10-reverse", keyline::Scheme::mod10_reverse},
    {"mod21", keyline::Scheme::mod21},
};

std::string complete(keyline::Scheme scheme, const std::string& data) {
  return data + keyline::check_character(scheme, data).value();
}

std::string wrong_check(keyline::Scheme scheme, const std::string& data) {
  const char right = keyline::check_character(scheme, data).value();
  return data + (right == '1' ? '2' : '1');
}

std::string reported_name(keyline::Outcome outcome) {
  switch (outcome) {
    case keyline::Outcome::passed: return "passed";
    case keyline::Outcome::invalid_check_digit: return "invalid-check-digit";
    case keyline::Outcome::invalid_characters: return "invalid-characters";
    case keyline::Outcome::blank: return "blank";
    case keyline::Outcome::too_long: return "too-long";
    case keyline::Outcome::unknown_scheme: break;  // the tool names only known schemes
  }
  return "?";
}

// The JSON records of the input lines, read back and checked for well-formedness; the
// run must end with exactly one summary record, after them.
std::vector<std::map<std::string, std::string>> records_of(const std::string& out) {
  std::vector<std::map<std::string, std::string>> records;
  const std::vector<std::string> lines = lines_of(out);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto record = parse_record(lines[i]);
    EXPECT_TRUE(record.has_value()) << "not a JSON object: " << lines[i];
    if (!record) continue;
    const bool last = i + 1 == lines.size();
    EXPECT_EQ(record->at("type"), last ? "summary" : "line") << lines[i];
    if (!last) records.push_back(*record);
  }
  return records;
}

// Every kind of line, for each scheme: what the tool says must be what the library says
// for ordinary keylines, and the named outcome for the lines refused before the scheme
// (blank lines among them, with --strict). A CR right before the newline ends the line
// with it, as in a file written on Windows.
TEST(KeylineCheckOutcomes, AgreeWithTheLibraryAndNameEverySpecialLine) {
  Scratch scratch;
  for (const SchemeOption& option : all_schemes) {
    struct Case {
      std::string line;      // without its newline, with a CR before it where there is one
      std::string outcome;   // empty: whatever keyline::verify says
      std::string reported;  // the keyline the record shows
    };
    const std::string data15 = "N9N9N9N9N9N9N9N";
    const std::vector<Case> cases = {
        {complete(option.scheme, "7992739871"), "", ""},
        {wrong_check(option.scheme, "7992739871"), "", ""},
        {complete(option.scheme, data15), "", ""},          // 16 characters: fits the field
        {complete(option.scheme, "AB/C") + "   ", "", ""},  // trailing spaces are not typed
        {"0", "", ""},
        {"12 34", "invalid-characters", "12 34"},
        {"abc1", "invalid-characters", "abc1"},
        {"\t12345", "invalid-characters", "\t12345"},
        {complete(option.scheme, data15) + "1", "too-long", complete(option.scheme, data15)},
        {complete(option.scheme, data15) + " ", "too-long", complete(option.scheme, data15)},
        {"", "blank", ""},
        {"    ", "blank", "    "},
        {" \t ", "blank", " \t "},
        {"\t", "blank", "\t"},  // a tab where the check character would stand
        {"\t  ", "blank", "\t  "},
        {"5\t", "", ""},  // a data part, then a tab as its check character
        {"1234567\0"s, "contains-nul", "1234567\0"s},
        {"1234\0"s
         "5",
         "contains-nul",
         "1234\0"s
         "5"},
        {complete(option.scheme, "7992739871") + "\r", "", ""},
        {complete(option.scheme, data15) + "\r", "", ""},  // 16 characters and the line's end
        {wrong_check(option.scheme, "ABC") + "\r", "", ""},
        {"\r", "blank", ""},
        {"12\r34", "invalid-characters", "12\r34"},        // a CR inside the line is only a character
        {complete(option.scheme, "12") + "\r  ", "", ""},  // and so is one before spaces
    };
    std::string file;
    for (const Case& c : cases) file += c.line + "\n";
    const auto run =
        scratch.run({"--scheme", option.name, "--strict", "--format", "json", scratch.file("lines", file)});
    EXPECT_EQ(run.status, 1) << option.name;
    const auto records = records_of(run.out);
    ASSERT_EQ(records.size(), cases.size()) << option.name;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const auto& record = records[i];
      SCOPED_TRACE(std::string(option.name) + " line " + std::to_string(i + 1));
      const std::string line = c.line.ends_with('\r') ? c.line.substr(0, c.line.size() - 1) : c.line;
      EXPECT_EQ(record.at("line"), std::to_string(i + 1));
      EXPECT_EQ(record.at("length"), std::to_string(line.size()));
      if (c.outcome.empty()) {
        const keyline::Verification expected = keyline::verify(option.scheme, line);
        EXPECT_EQ(record.at("outcome"), reported_name(expected.outcome));
        ASSERT_TRUE(expected.check_character.has_value());
        EXPECT_EQ(record.at("check"), std::string(1, *expected.check_character));
        EXPECT_EQ(record.at("keyline"), line);
      } else {
        EXPECT_EQ(record.at("outcome"), c.outcome);
        EXPECT_EQ(record.at("check"), "null");  // no check character is claimed
        EXPECT_EQ(record.at("keyline"), c.reported);
      }
    }
  }
}

// A file written on Windows, of good keylines, passes as one written elsewhere, read in
// order or in ranges by the workers, and its last line may end in a CR with no newline;
// its empty line is a blank line.
TEST(KeylineCheckInput, CrLfFileOfGoodKeylinesPasses) {
  Scratch scratch;
  const std::string small = scratch.file("small", "79927398714\r\n12345674\r\n\r\n79927398714\r");
  const auto run = scratch.run({"-s", "mod10", small});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines_of(run.out),
            (std::vector<std::string>{small + ":1: 79927398714 4 passed", small + ":2: 12345674 4 passed",
                                      small + ":4: 79927398714 4 passed"}));
  EXPECT_EQ(run.err, "keyline-check: 4 lines: 3 passed; 1 blank line\n");
  std::string lines;
  for (int i = 0; i < 300000; ++i) lines += "79927398714\r\n";  // 3.9 MB: the ring
  const std::string large = scratch.file("large", lines);
  for (const std::string& threads : {std::string("1"), std::string("4")}) {
    const auto quiet = scratch.run({"-q", "-j", threads, "-s", "mod10", large});
    EXPECT_EQ(quiet.status, 0) << threads;
    EXPECT_EQ(quiet.out + quiet.err, "") << threads;
    const auto computed = scratch.run({"-c", "-j", threads, "-s", "mod10"}, lines);
    EXPECT_EQ(computed.status, 0);
    EXPECT_EQ(lines_of(computed.out).size(), 300000U);
    EXPECT_EQ(lines_of(computed.out).back(), complete(keyline::Scheme::mod10_standard, "79927398714"));
  }
}

// The text report of the same lines: one line each, file and line number first, the
// computed check character and the outcome last, and nothing unprintable written raw.
TEST(KeylineCheckText, ReportsEachLineOnOneReadableLine) {
  Scratch scratch;
  const std::string path = scratch.file("slips",
                                        "79927398714\n79927398713\n1234\0"s
                                        "5\n12\\4\n" +
                                            std::string(20, '7') + "\n\n");
  const auto run = scratch.run({"-s", "mod10", "--strict", path});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> expected = {
      path + ":1: 79927398714 4 passed",           path + ":2: 79927398713 4 invalid-check-digit",
      path + ":3: 1234\\x005 - contains-nul",      path + ":4: 12\\\\4 - invalid-characters",
      path + ":5: 7777777777777777... - too-long", path + ":6:  - blank",
  };
  EXPECT_EQ(lines_of(run.out), expected);
  EXPECT_EQ(lines_of(run.err), std::vector<std::string>{"keyline-check: 6 lines: 1 passed, 1 invalid-check-digit, "
                                                        "1 invalid-characters, 1 too-long, 1 blank, 1 contains-nul"});
}

TEST(KeylineCheckText, QuietReportsOnlyTheLinesThatDoNotPass) {
  Scratch scratch;
  const std::string some_fail = "79927398714\n79927398713\n12345674\n\n";
  const auto run = scratch.run({"--quiet", "--scheme=mod10"}, some_fail);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(lines_of(run.out), std::vector<std::string>{"-:2: 79927398713 4 invalid-check-digit"});
  EXPECT_EQ(run.err, "keyline-check: 4 lines: 2 passed, 1 invalid-check-digit; 1 blank line\n");
  const auto strict = scratch.run({"--quiet", "--strict", "--scheme=mod10"}, some_fail);
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(lines_of(strict.out),
            (std::vector<std::string>{"-:2: 79927398713 4 invalid-check-digit", "-:4:  - blank"}));
  EXPECT_EQ(strict.err, "keyline-check: 4 lines: 2 passed, 1 invalid-check-digit, 1 blank\n");

  // Among lines that all pass, one that a trailing space makes longer than the field.
  std::string passing;
  for (int i = 0; i < 3000; ++i) passing += "79927398714\n";
  const std::string sixteen = complete(keyline::Scheme::mod10_standard, "N9N9N9N9N9N9N9N");
  const auto among = scratch.run({"-q", "-s", "mod10"}, passing + sixteen + " \n" + passing);
  EXPECT_EQ(among.status, 1);
  EXPECT_EQ(lines_of(among.out), std::vector<std::string>{"-:3001: " + sixteen + "... - too-long"});
  EXPECT_EQ(among.err, "keyline-check: 6001 lines: 6000 passed, 1 too-long\n");

  // When every line passed there is nothing to say, on either stream, as for a check in a
  // script; a file that cannot be read still speaks.
  for (const std::string& input : {passing, std::string()}) {
    const auto all_well = scratch.run({"-q", "-s", "mod10"}, input);
    EXPECT_EQ(all_well.status, 0);
    EXPECT_EQ(all_well.out, "");
    EXPECT_EQ(all_well.err, "");
  }
  const auto missing = scratch.run({"-q", "-s", "mod10", scratch.folder() + "/none"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

// A line longer than the tool's read buffer is measured, not held, and the lines after it
// are read as usual; so is a last line without a newline.
TEST(KeylineCheckInput, HugeLineAndUnfinishedLastLine) {
  Scratch scratch;
  const std::string huge = std::string(3 << 20, 'A') + "\r";
  const auto run = scratch.run({"-s", "mod10", "--format", "json"},
                               "79927398714\n" + huge + "\n" + "\0"s + std::string(2 << 20, 'B') + "\n79927398714");
  EXPECT_EQ(run.status, 1);
  const auto records = records_of(run.out);
  ASSERT_EQ(records.size(), 4U);
  EXPECT_EQ(records[0].at("outcome"), "passed");
  EXPECT_EQ(records[1].at("outcome"), "too-long");
  EXPECT_EQ(records[1].at("length"), std::to_string(huge.size() - 1));  // its CR LF is its end
  EXPECT_EQ(records[1].at("keyline"), std::string(16, 'A'));
  EXPECT_EQ(records[2].at("outcome"), "contains-nul");
  EXPECT_EQ(records[2].at("length"), std::to_string((2 << 20) + 1));
  EXPECT_EQ(records[3].at("outcome"), "passed");
  EXPECT_EQ(records[3].at("line"), "4");
}

// Memory stays bounded whatever the file: a large one is checked from a map whose pages
// leave the process as their lines are done, and a line longer than what is mapped at a
// time is measured as it streams past, not held. The file is far larger than the bound.
TEST(KeylineCheckInput, MemoryStaysBoundedWhateverTheFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own memory would be measured";
#endif
  Scratch scratch;
  // 8 million good lines (72 MB), a line of 100 MB, and a line that fails; written in
  // large pieces, which the page cache may hold in large folios, a fault in one of which
  // maps all of it again.
  const auto made = scratch.shell(
      "{ yes 12345674 | head -n 8000000; head -c 100000000 /dev/zero | tr '\\0' 7; echo; echo 12345675; }"
      " | dd of=\"$SCRATCH/large\" bs=16M iflag=fullblock status=none");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string large = scratch.folder() + "/large";
  // One thread lets a map's pages go a MiB at a time; four let them go 32 MiB at a time.
  for (const auto& [threads, bound_kib] : {std::pair{"1", 32L << 10}, std::pair{"4", 96L << 10}}) {
    SCOPED_TRACE(std::string("-j ") + threads);
    const auto run = scratch.run({"-q", "-j", threads, "-s", "mod10", large});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, large + ":8000001: 7777777777777777... - too-long\n" + large +
                           ":8000002: 12345675 4 invalid-check-digit\n");
    EXPECT_LT(run.peak_kib, bound_kib);
  }
}

// A file of many blocks is verified by several threads: every line must still be
// reported once, in order, with its own number and outcome, whether the reports fit the
// blocks' areas (--quiet text) or overflow them (JSON of every line). With --strict, so
// that the blank lines are reported too.
TEST(KeylineCheckInput, LargeFileKeepsOrderAndNumbers) {
  Scratch scratch;
  const std::vector<std::pair<std::string, std::string>> pattern = {
      {"79927398714", "passed"},
      {"79927398713", "invalid-check-digit"},
      {"", "blank"},
      {"12 34", "invalid-characters"},
      {"79927398713\r", "invalid-check-digit"},
      {std::string(40, '9'), "too-long"},
      {"12\0"s
       "3",
       "contains-nul"},
      {"ABC0", "passed"},
  };
  constexpr std::size_t repeats = 25000;  // about 2 MB, several blocks
  std::string file;
  for (std::size_t r = 0; r < repeats; ++r)
    for (const auto& [line, outcome] : pattern) file += line + "\n";
  const std::string path = scratch.file("large", file);

  const auto json = scratch.run({"-s", "mod10", "--strict", "--format", "json", path});
  EXPECT_EQ(json.status, 1);
  std::vector<std::string> records = lines_of(json.out);
  ASSERT_EQ(records.size(), repeats * pattern.size() + 1);
  EXPECT_EQ(
      records.back().rfind("{\"type\":\"summary\",\"lines\":" + std::to_string(repeats * pattern.size()) + ",", 0), 0U)
      << records.back();
  records.pop_back();
  const std::string record_start = "{\"type\":\"line\",\"file\":{\"text\":\"" + path + "\"},\"line\":";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& record = records[i];
    const std::string outcome_end = ",\"outcome\":\"" + pattern[i % pattern.size()].second + "\"}";
    if (record.rfind(record_start + std::to_string(i + 1) + ",", 0) != 0 || record.size() < outcome_end.size() ||
        record.compare(record.size() - outcome_end.size(), outcome_end.size(), outcome_end) != 0) {
      ADD_FAILURE() << "record " << i + 1 << " is " << record;
      break;
    }
  }

  const auto quiet = scratch.run({"-q", "--strict", "-s", "mod10", path});
  const std::vector<std::string> reports = lines_of(quiet.out);
  ASSERT_EQ(reports.size(), repeats * (pattern.size() - 2));
  std::size_t k = 0;
  for (std::size_t i = 0; i < repeats * pattern.size() && k < reports.size(); ++i) {
    if (pattern[i % pattern.size()].second == "passed") continue;
    const std::string expected_start = path + ":" + std::to_string(i + 1) + ": ";
    if (reports[k].rfind(expected_start, 0) != 0) {
      ADD_FAILURE() << "report " << k + 1 << " is " << reports[k] << ", expected line " << i + 1;
      break;
    }
    ++k;
  }
  EXPECT_NE(quiet.err.find(std::to_string(repeats * 2) + " passed"), std::string::npos) << quiet.err;
}

// Every record has a type: a "line" for each reported line, and at the end of the run one
// "summary" with the count of every outcome and the exit status the run gives. A line cut
// to its first bytes says so.
TEST(KeylineCheckJson, RecordsHaveTypesAndTheRunEndsWithASummary) {
  Scratch scratch;
  const std::string path = scratch.file("slips", "79927398714\n79927398713\n" + std::string(20, '7') + "\n");
  const auto run = scratch.run({"-s", "mod10", "--format", "json", path, scratch.folder() + "/none"});
  EXPECT_EQ(run.status, 2);
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 4U) << run.out;
  const auto summary = parse_record(lines.back());
  ASSERT_TRUE(summary.has_value()) << lines.back();
  const std::map<std::string, std::string> expected = {
      {"type", "summary"},
      {"lines", "3"},
      {"blank_lines", "0"},
      {"counts.passed", "1"},
      {"counts.computed", "0"},
      {"counts.invalid-check-digit", "1"},
      {"counts.invalid-characters", "0"},
      {"counts.too-long", "1"},
      {"counts.blank", "0"},
      {"counts.contains-nul", "0"},
      {"exit_status", "2"},  // the missing file
  };
  EXPECT_EQ(*summary, expected);
  const auto records = records_of(run.out);
  ASSERT_EQ(records.size(), 3U);
  EXPECT_EQ(records[2].at("cut"), "true");
  EXPECT_EQ(records[2].at("length"), "20");
  EXPECT_EQ(records[2].at("keyline"), std::string(16, '7'));
  EXPECT_EQ(records[0].count("cut"), 0U);
  // The fields that hold bytes are objects whatever they hold.
  EXPECT_NE(lines[0].find("\"file\":{\"text\":"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"keyline\":{\"text\":\"79927398714\"}"), std::string::npos) << lines[0];

  const auto all_passed = scratch.run({"-s", "mod10", "--format", "json"}, "79927398714\n");
  const std::string last = lines_of(all_passed.out).back();
  EXPECT_TRUE(last.ends_with(",\"exit_status\":0}")) << last;
  // --quiet over lines that all pass says nothing at all, JSON or not; --status never.
  for (const std::string& option : {std::string("--quiet"), std::string("--status")}) {
    const auto silent = scratch.run({option, "-s", "mod10", "--format", "json"}, "79927398714\n");
    EXPECT_EQ(silent.out + silent.err, "") << option;
  }
}

TEST(KeylineCheckJson, EscapesEveryAwkwardByte) {
  Scratch scratch;
  const std::string awkward = "a\"b\\c\x01\x7f\xc3\xa9";
  const auto run = scratch.run({"-s", "mod21", "--format", "json", scratch.file("quote\"d", awkward + "\n")});
  const auto records = records_of(run.out);
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].at("keyline"), awkward);
  EXPECT_EQ(records[0].at("file"), scratch.folder() + "/quote\"d");
  EXPECT_EQ(records[0].at("outcome"), "invalid-characters");
}

TEST(KeylineCheckExit, StatusTellsPassedFailedAndTrouble) {
  Scratch scratch;
  const std::string good = scratch.file("good", "79927398714\n12345674\n");
  const std::string bad = scratch.file("bad", "79927398713\n");
  const std::string empty = scratch.file("empty", "");
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{"-s", "mod10", good}, 0},
      {{"-s", "mod10", empty}, 0},
      {{"-s", "mod10", good, bad}, 1},
      {{"-s", "mod10", "-c", good}, 0},
      {{"-s", "mod10", "-c", scratch.file("bad-data", "123\nabc\n")}, 1},
      {{good}, 2},  // no scheme
      {{"-s", "mod11", good}, 2},
      {{"-s"}, 2},
      {{"-s", "mod10", "--format", "xml", good}, 2},
      {{"-s", "mod10", "--frobnicate", good}, 2},
      {{"-s", "mod10", "-q", "-c", good}, 2},
      {{"-s", "mod10", scratch.folder()}, 2},  // a folder cannot be read
      {{"--help"}, 0},
      {{"--version"}, 0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    EXPECT_EQ(scratch.run(c.arguments).status, c.status) << shown;
  }
}

TEST(KeylineCheckExit, MissingFileIsNamedAndTheOthersAreStillChecked) {
  Scratch scratch;
  const std::string first = scratch.file("first", "79927398714\n");
  const std::string missing = scratch.folder() + "/no-such-file";
  const std::string last = scratch.file("last", "79927398713\n");
  const auto run = scratch.run({"-s", "mod10", first, missing, last});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{first + ":1: 79927398714 4 passed",
                                                         last + ":1: 79927398713 4 invalid-check-digit"}));
  EXPECT_NE(run.err.find(missing + ": No such file or directory"), std::string::npos) << run.err;
}

// What --compute writes is a keyline file that verification passes line for line; a data
// part without a check character leaves an empty line, so the numbers stay aligned. Only
// with --strict is a blank line named, and the empty lines fail verification.
TEST(KeylineCheckCompute, OutputPassesVerification) {
  Scratch scratch;
  const std::string data = "7992739871\n123456\nABC\n/\nN9N9N9N9N9N9N9N\n1234   \n12 4\n\n";
  for (const SchemeOption& option : all_schemes) {
    SCOPED_TRACE(option.name);
    const auto computed = scratch.run({"--compute", "-s", option.name}, data);
    EXPECT_EQ(computed.status, 1);
    const std::vector<std::string> keylines = lines_of(computed.out);
    ASSERT_EQ(keylines.size(), 8U);
    EXPECT_EQ(keylines[0], complete(option.scheme, "7992739871"));
    EXPECT_EQ(keylines[5], complete(option.scheme, "1234"));
    EXPECT_EQ(keylines[6], "");
    EXPECT_NE(computed.err.find("-:7: 12 4 invalid-characters"), std::string::npos) << computed.err;
    EXPECT_EQ(computed.err.find("-:8:"), std::string::npos) << computed.err;
    const auto strict = scratch.run({"--compute", "--strict", "-s", option.name}, data);
    EXPECT_EQ(strict.out, computed.out);
    EXPECT_NE(strict.err.find("-:8:  blank"), std::string::npos) << strict.err;
    // Shown without its trailing spaces, a data part is shown whole: no mark of a cut.
    const auto spaced = scratch.run({"--compute", "-s", option.name}, "ab   \n");
    EXPECT_EQ(spaced.err.substr(0, spaced.err.find('\n')), "keyline-check: -:1: ab invalid-characters");

    const auto verified = scratch.run({"--quiet", "-s", option.name}, computed.out);
    EXPECT_EQ(verified.status, 0);
    EXPECT_EQ(verified.out + verified.err, "");
    const auto verified_strictly = scratch.run({"--quiet", "--strict", "-s", option.name}, computed.out);
    EXPECT_EQ(lines_of(verified_strictly.out), (std::vector<std::string>{"-:7:  - blank", "-:8:  - blank"}));

    const auto json = scratch.run({"--compute", "-s", option.name, "--format", "json"}, "ABC\n");
    const auto records = records_of(json.out);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].at("data"), "ABC");
    EXPECT_EQ(records[0].at("keyline"), complete(option.scheme, "ABC"));
    EXPECT_EQ(records[0].at("outcome"), "computed");
  }
}

}  // namespace
