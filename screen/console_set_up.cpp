#include "screen/console_set_up.h"

#include <cstdint>

#include "console/console_screen.h"
#include "console/keys.h"

namespace screen {

namespace {

enum class RequestKind : std::uint8_t { key_settings, option, facility };

// One set-up request and its arguments; only the arguments of its kind are used.
struct SetUpRequest {
  RequestKind kind;
  console::KeySettings keys{};
  console::Option option{};
  std::uint8_t facility_request = 0;
  std::uint8_t argument = 0;
};

constexpr SetUpRequest keys(std::uint8_t setting, char kind, std::uint8_t first_key, std::uint8_t key_count) {
  return {RequestKind::key_settings, {setting, kind, first_key, key_count}};
}
constexpr SetUpRequest option(std::uint8_t value, std::uint8_t index) {
  return {RequestKind::option, {}, {value, index}};
}
constexpr SetUpRequest facility(std::uint8_t request, std::uint8_t argument) {
  return {RequestKind::facility, {}, {}, request, argument};
}

using console::editing_function_kind;
using console::function_key_kind;
using console::key_disabled;
using console::key_ends_input;

// In the order they are issued. After them Escape and Enter end an input, and Up and Down
// move between the input items, as the key line on the screen says. What options 5 and 6,
// editing function 85 and facility requests 64 and 66 do is the console's business.
constexpr SetUpRequest set_up_requests[] = {
    keys(key_disabled, function_key_kind, 0, 126),  // every function key ignored, Escape too
    facility(64, 0),
    keys(key_ends_input, function_key_kind, console::escape_key_number, 1),  // Escape ends an input
    option(12, 5),
    option(11, 6),
    keys(key_ends_input, editing_function_kind, 85, 1),
    facility(64, 1),
    facility(66, 1),
};

}  // namespace

void set_up_console() {
  // Each request's first argument is set to console::request_refused where the console
  // refuses it; these never are, so nothing is looked at afterwards.
  for (const SetUpRequest& request : set_up_requests) {
    switch (request.kind) {
      case RequestKind::key_settings: {
        std::uint8_t first = console::set_key_settings_request;
        console::set_key_settings(first, request.keys);
        break;
      }
      case RequestKind::option: {
        std::uint8_t first = console::set_option_request;
        console::set_option(first, request.option);
        break;
      }
      case RequestKind::facility: {
        std::uint8_t first = request.facility_request;
        console::facility_request(first, request.argument);
        break;
      }
    }
  }
}

}  // namespace screen
