/*
 * Checks the child's environment as plain data, without starting a program. Each case gives an
 * inherited list and options and names the complete list expected, so an entry left over fails as
 * much as a missing one.
 */
#include "child_environment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace harness {
namespace {

// The order of entries carries no meaning, so both sides are sorted before comparing. Duplicates
// stay and would still be noticed.
std::vector<std::string> sorted(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(ChildEnvironment, IsTheTestsOwnMadePredictable) {
  struct Case {
    const char* name;
    std::vector<std::string> inherited;
    Options options;
    std::vector<std::string> expected;
  };
  // LINES, COLUMNS and TERM have values that no expected list contains, so one that slipped
  // through would show.
  const std::vector<std::string> usual{"HOME=/root", "LINES=7", "COLUMNS=9", "TERM=dumb"};
  // Options left out keep their defaults, which is why TERM=xterm-256color and LC_ALL=C.UTF-8 turn
  // up unasked. Cases about other variables empty the locale to keep their lists short.
  const Case cases[] = {
      {"size variables removed, terminal and locale set",
       usual,
       {},
       {"HOME=/root", "TERM=xterm-256color", "LC_ALL=C.UTF-8"}},
      {"empty term removes TERM, empty locale keeps the inherited one",
       usual,
       {.term = "", .locale = ""},
       {"HOME=/root"}},
      {"unset and extra entries, extra applied last",
       usual,
       {.extra_environment = {"TERM=vt100", "KEYLINE_PROBE=a=b"}, .unset_environment = {"HOME"}},
       {"TERM=vt100", "LC_ALL=C.UTF-8", "KEYLINE_PROBE=a=b"}},
      {"size variables set again by extra entries",
       usual,
       {.extra_environment = {"LINES=24", "COLUMNS=80"}},
       {"HOME=/root", "TERM=xterm-256color", "LC_ALL=C.UTF-8", "LINES=24", "COLUMNS=80"}},
      {"a prefix switches off the sanitizer's link-order check",
       {"ASAN_OPTIONS=detect_leaks=0"},
       {.locale = "", .prefix = {"faketime", "2012-03-07 09:05:03"}},
       {"ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0", "TERM=xterm-256color"}},
      {"an empty ASAN_OPTIONS gets no leading separator",
       {"ASAN_OPTIONS="},
       {.locale = "", .prefix = {"env"}},
       {"ASAN_OPTIONS=verify_asan_link_order=0", "TERM=xterm-256color"}},
      {"a fake clock preloads libfaketime ahead of what was preloaded",
       {"LD_PRELOAD=/lib/other.so"},
       {.locale = "", .fake_time = "2012-03-07 09:05:03"},
       {"LD_PRELOAD=/lib/faketime.so:/lib/other.so", "FAKETIME=@2012-03-07 09:05:03", "FAKETIME_DONT_FAKE_MONOTONIC=1",
        "ASAN_OPTIONS=verify_asan_link_order=0", "TERM=xterm-256color"}},
      {"no prefix and no fake clock leave sanitizer options alone",
       {"ASAN_OPTIONS=detect_leaks=0"},
       {.locale = ""},
       {"ASAN_OPTIONS=detect_leaks=0", "TERM=xterm-256color"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sorted(child_environment(c.inherited, c.options, "/lib/faketime.so")), sorted(c.expected));
  }
}

TEST(FakeTime, HasTheShapeOfADateAndTime) {
  EXPECT_TRUE(is_fake_time("2012-03-07 09:05:03"));
  // Only the text with 'T' has the right length of 19 and gets as far as the character comparison;
  // the others fail on length, such as the one-digit month with 18.
  for (const char* unreadable :
       {"2012-03-07", "2012-03-07 09:05:03 ", "2012-03-07T09:05:03", "2012-3-07 09:05:03", "yesterday", ""}) {
    EXPECT_FALSE(is_fake_time(unreadable)) << unreadable;
  }
}

}  // namespace
}  // namespace harness
