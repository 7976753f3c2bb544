#pragma once
// The working fields of the verification screen and its six screen descriptions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "console/console_screen.h"
#include "console/screen_description.h"
#include "standard_functions/fields.h"

namespace screen {

using standard::Text;

// One scheme's fields: what the operator typed and what the check shows for it.
struct KeylineGroup {
  Text<16> keyline;
  Text<16> keyline_without_check_digit;
  Text<1> check_digit{"0"};
  std::uint8_t keyline_length = 0;
  Text<19> status_message;  // not reset between passes
};

// Colour numbers held as digit characters; the low four bits of each are the colour. Each
// is set before a status message is shown; until then "0", black.
struct StatusColour {
  standard::Digit foreground;
  standard::Digit background;
};

inline constexpr std::string_view key_line_text =
    "ESCAPE=END/EXIT   UP/DOWN ARROW=MOVE BETWEEN FIELDS   ENTER=SUBMIT/CONTINUE";

// The one block of working fields, as it stands when the program starts: every text
// field spaces, then the initial values.
struct WorkingStorage {
  KeylineGroup mod10_standard;
  KeylineGroup mod10_reverse;
  KeylineGroup mod21;
  Text<65> message_board;
  Text<80> key_line;
  StatusColour status_colour;
  Text<1> exit_flag{"N"};
  console::ConsoleStatus console_status;
  Text<1> pause_response;  // what the pause field took, kept but never examined
  Text<40> title_line_1;
  Text<40> title_line_2;
  Text<40> title_line_3;
  Text<9> run_day_name;
  Text<10> run_date{"  /  /"};
  Text<8> run_time{"  :  :"};
  std::int32_t return_code = 0;  // the exit status after Escape; nothing changes it from 0
};

// The data record of the main screen: every item's data end to end, in item order.
struct MainScreenRecord {
  struct Group {
    Text<40> keyline_label;
    Text<16> keyline;
    Text<45> without_check_digit_label;
    Text<16> keyline_without_check_digit;
    Text<45> check_digit_label;
    Text<1> check_digit;
    Text<45> keyline_length_label;
    Text<2> keyline_length;
  };
  Text<104> header_band_line_1;
  Text<104> header_band_line_2;
  Text<104> header_band_line_3;
  Text<16> program_name;
  Text<40> title_line_1;
  Text<9> run_day_name;
  Text<10> run_date;
  Text<40> title_line_2;
  Text<8> run_time;
  Text<40> title_line_3;
  Group mod10_standard;
  Group mod10_reverse;
  Group mod21;
  Text<79> key_line;
  Text<14> message_board_label;
  Text<65> message_board;
};

using StatusMessageRecord = Text<19>;
using PauseRecord = Text<1>;

// The screen descriptions. Each row is one item: line, column, width, text or field,
// colours and attributes, as the operator sees them.
namespace layout {

using console::Item;
using console::ItemKind;

struct Colours {
  std::uint8_t foreground;
  std::uint8_t background;
};
inline constexpr std::uint8_t black = console::number(console::Colour::black);
inline constexpr std::uint8_t blue = console::number(console::Colour::blue);
inline constexpr std::uint8_t red = console::number(console::Colour::red);
inline constexpr std::uint8_t white = console::number(console::Colour::white);
inline constexpr Colours white_on_black{white, black};
inline constexpr Colours background_black{console::default_colour, black};
inline constexpr Colours red_on_white{red, white};
inline constexpr Colours default_colours{console::default_colour, console::default_colour};

enum Attributes : std::uint8_t { plain = 0, highlight = 1, blink = 2 };

constexpr Item literal(std::uint8_t line, std::uint8_t column, std::uint8_t width, std::string_view text,
                       Colours colours) {
  return {line, column, width, ItemKind::literal, colours.foreground, colours.background, false, false, text, 0};
}
constexpr Item field(ItemKind kind, std::uint8_t line, std::uint8_t column, std::uint8_t width, Colours colours,
                     std::uint8_t attributes) {
  return {line,
          column,
          width,
          kind,
          colours.foreground,
          colours.background,
          (attributes & highlight) != 0,
          (attributes & blink) != 0,
          {},
          0};
}
constexpr Item output(std::uint8_t line, std::uint8_t column, std::uint8_t width, Colours colours,
                      std::uint8_t attributes) {
  return field(ItemKind::output, line, column, width, colours, attributes);
}
constexpr Item input(std::uint8_t line, std::uint8_t column, std::uint8_t width, Colours colours,
                     std::uint8_t attributes) {
  return field(ItemKind::input, line, column, width, colours, attributes);
}

inline constexpr auto blank_screen = console::describe(std::array{
    Item{1, 1, 0, ItemKind::blank_screen, console::default_colour, blue, false, false, {}, 0},
});

inline constexpr auto main_screen = console::describe(std::array{
    literal(1, 1, 104, "", background_black),
    literal(2, 1, 104, "", background_black),
    literal(3, 1, 104, "", background_black),
    literal(1, 1, 16, "DORVANTISMELOKRA", white_on_black),
    output(1, 30, 40, white_on_black, plain),    // title line 1
    output(1, 83, 9, background_black, plain),   // run day name
    output(1, 93, 10, background_black, plain),  // run date
    output(2, 28, 40, white_on_black, plain),    // title line 2
    output(2, 95, 8, white_on_black, plain),     // run time
    output(3, 26, 40, white_on_black, plain),    // title line 3

    literal(6, 20, 40, "ENTER COMPLETE MOD 10 STANDARD KEYLINE: ", white_on_black),
    input(6, 60, 16, default_colours, highlight),
    literal(8, 20, 45, "      MOD 10 KEYLINE NO CHECK DIGIT        : ", white_on_black),
    output(8, 65, 16, default_colours, highlight),
    literal(9, 20, 45, "      MOD 10 STANDARD CHECK DIGIT          : ", white_on_black),
    output(9, 65, 1, default_colours, highlight),
    literal(10, 20, 45, "      MOD 10 STANDARD KEYLINE LENGTH       : ", white_on_black),
    output(10, 65, 2, default_colours, highlight),

    literal(12, 20, 40, "ENTER COMPLETE MOD 10 REVERSE KEYLINE : ", white_on_black),
    input(12, 60, 16, default_colours, highlight),
    literal(14, 20, 45, "      MOD 10 REVERSE KEYLINE NO CHECK DIGIT: ", white_on_black),
    output(14, 65, 16, default_colours, highlight),
    literal(15, 20, 45, "      MOD 10 REVERSE CHECK DIGIT           : ", white_on_black),
    output(15, 65, 1, default_colours, highlight),
    literal(16, 20, 45, "      MOD 10 REVERSE KEYLINE LENGTH        : ", white_on_black),
    output(16, 65, 2, default_colours, highlight),

    literal(18, 20, 40, "ENTER COMPLETE MOD 21 KEYLINE         : ", white_on_black),
    input(18, 60, 16, default_colours, highlight),
    literal(20, 20, 45, "      MOD 21 KEYLINE NO CHECK DIGIT        : ", white_on_black),
    output(20, 65, 16, default_colours, highlight),
    literal(21, 20, 45, "      MOD 21 CHECK DIGIT                   : ", white_on_black),
    output(21, 65, 1, default_colours, highlight),
    literal(22, 20, 45, "      MOD 21 KEYLINE LENGTH                : ", white_on_black),
    output(22, 65, 2, default_colours, highlight),

    output(49, 1, 79, default_colours, highlight),  // key line, its first 79 characters
    literal(50, 1, 14, "MESSAGE BOARD:", red_on_white),
    output(50, 15, 65, red_on_white, highlight | blink),  // message board
});

// A status message item takes its colours from the status colour fields when shown.
constexpr auto status_message_screen(std::uint8_t line) {
  return console::describe(std::array{output(line, 85, 19, default_colours, blink)});
}
inline constexpr auto mod10_standard_status_screen = status_message_screen(9);
inline constexpr auto mod10_reverse_status_screen = status_message_screen(15);
inline constexpr auto mod21_status_screen = status_message_screen(21);

// The pause field has no position of its own: line 1, column 1.
inline constexpr auto pause_screen = console::describe(std::array{
    input(console::follows_previous, console::follows_previous, 1, default_colours, plain),
});

}  // namespace layout

static_assert(std::is_standard_layout_v<MainScreenRecord>);
static_assert(sizeof(MainScreenRecord) == layout::main_screen.record_size,
              "the main screen record holds exactly its items' data, end to end");
static_assert(sizeof(StatusMessageRecord) == layout::mod10_standard_status_screen.record_size);
static_assert(sizeof(PauseRecord) == layout::pause_screen.record_size);

// A record seen as the bytes the console screen facility reads and writes.
template <typename Record>
std::span<char> bytes_of(Record& record) {
  return {reinterpret_cast<char*>(&record), sizeof record};
}

// The main screen record with its literals in place.
MainScreenRecord initial_main_screen_record();

}  // namespace screen
