// The weekday, date and time of the start, with the clock fixed.
#include <chrono>
#include <ostream>
#include <thread>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

struct Started {
  const char* name;
  std::string clock;
  std::string day_name;
  std::string date;
  std::string time;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Started& c, std::ostream* out) { *out << c.name; }

class Header : public VerificationScreen, public testing::WithParamInterface<Started> {
 protected:
  void SetUp() override {}
};

TEST_P(Header, ShowsTheMomentOfTheStart) {
  const Started& s = GetParam();
  harness::Options options = program_options();
  options.fake_time = s.clock;
  start(options);
  ASSERT_TRUE(main_screen_is_waiting());
  EXPECT_TRUE(shows(1, 83, s.day_name, white, black));
  EXPECT_TRUE(shows(1, 93, s.date, white, black));
  EXPECT_TRUE(shows(2, 95, s.time, white, black));
}

INSTANTIATE_TEST_SUITE_P(
    Clock, Header,
    testing::Values(Started{"a_wednesday_in_march", "2012-03-07 09:05:03", "WEDNESDAY", " 3/07/2012", " 9:05:03"},
                    Started{"a_sunday", "2012-03-11 14:30:59", "SUNDAY   ", " 3/11/2012", "14:30:59"},
                    Started{"midnight", "2012-03-08 00:00:00", "THURSDAY ", " 3/08/2012", " 0:00:00"},
                    Started{"the_first_of_december", "2026-12-01 23:59:58", "TUESDAY  ", "12/01/2026", "23:59:58"}),
    [](const testing::TestParamInfo<Started>& case_info) { return std::string(case_info.param.name); });

TEST_F(VerificationScreen, TheHeaderKeepsTheStartTimeWhileTheProgramRuns) {
  ASSERT_TRUE(main_screen_is_waiting());
  const std::string time = terminal().text(2, 95, 8);
  terminal().press(harness::Key::enter);
  ASSERT_TRUE(result_is_shown());
  // Past the next second, a new pass still shows the same time.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  terminal().press(harness::Key::enter);
  ASSERT_TRUE(main_screen_is_waiting());
  EXPECT_EQ(terminal().text(2, 95, 8), time);
}

}  // namespace
}  // namespace screen_test
