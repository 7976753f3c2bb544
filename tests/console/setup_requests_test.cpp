/*
 * Runs key settings and options through their setters and reads the verdict from the request byte,
 * which keeps its code when accepted and becomes request_refused otherwise.
 */
#include <gtest/gtest.h>

#include "console/console_screen.h"

namespace {

using console::request_refused;

TEST(SetUpRequests, ASettingAbove3OrAnIndexAbove63IsRefused) {
  struct Case {
    const char* name;
    console::KeySettings settings;
    // The last two numbers of the settings are judged together: 127 with 1 is accepted, 127 with 2
    // is refused.
    bool refused;
  } key_cases[] = {
      {"all function keys disabled", {0, console::function_key_kind, 0, 126}, false},
      {"escape enabled", {1, console::function_key_kind, 0, 1}, false},
      {"editing function 85", {1, console::editing_function_kind, 85, 1}, false},
      {"setting 3 is kept", {3, console::function_key_kind, 127, 1}, false},
      {"setting 4", {4, console::function_key_kind, 0, 1}, true},
      {"past the last function key", {0, console::function_key_kind, 127, 2}, true},
      {"past the last editing function", {1, console::editing_function_kind, 95, 2}, true},
      {"no such key kind", {1, '3', 0, 1}, true},
  };
  for (const Case& c : key_cases) {
    // Set afresh for each case, since a refusal overwrites it.
    std::uint8_t request = console::set_key_settings_request;
    console::set_key_settings(request, c.settings);
    EXPECT_EQ(request, c.refused ? request_refused : console::set_key_settings_request) << c.name;
  }
  // The edge is in the second number: after a 0, 63 is accepted and 64 refused.
  struct OptionCase {
    console::Option option;
    bool refused;
  } option_cases[] = {{{12, 5}, false}, {{11, 6}, false}, {{0, 63}, false}, {{0, 64}, true}, {{1, 255}, true}};
  for (const OptionCase& c : option_cases) {
    std::uint8_t request = console::set_option_request;
    console::set_option(request, c.option);
    EXPECT_EQ(request, c.refused ? request_refused : console::set_option_request) << int{c.option.index};
  }
}

}  // namespace
