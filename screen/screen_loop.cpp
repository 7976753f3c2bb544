#include "screen/screen_loop.h"

#include <cstdio>

#include "console/console_screen.h"
#include "console/keys.h"
#include "screen/check_operations.h"
#include "screen/console_set_up.h"
#include "screen/run_date.h"
#include "screen/screen_record.h"
#include "standard_functions/standard_functions.h"

namespace screen {

namespace {

// The static block of working fields and the screens' data records: they exist for the
// whole run, and nothing is allocated while the program runs.
struct ScreenData {
  WorkingStorage working;
  MainScreenRecord main_record;
  std::array<StatusMessageRecord, 3> status_records;
  // Status message screens take their colours from the status colour fields, so each
  // keeps a copy of its description whose colours are set before it is shown.
  std::array<std::array<console::Item, 1>, 3> status_screens;
  PauseRecord pause_record;
};
ScreenData data;

std::size_t slot(Scheme scheme) { return static_cast<std::size_t>(scheme); }

// Only the low four bits of a colour digit name the colour.
std::uint8_t colour_number(standard::Digit digit) {
  return static_cast<std::uint8_t>(static_cast<unsigned char>(digit.character()) & 0x0Fu);
}

void start_up() {
  data.working = WorkingStorage{};
  data.main_record = initial_main_screen_record();
  data.status_screens = {layout::mod10_standard_status_screen.items, layout::mod10_reverse_status_screen.items,
                         layout::mod21_status_screen.items};

  const RunDate run_date = take_run_date();
  data.working.run_day_name = run_date.day_name;
  data.working.run_date = run_date.date;
  data.working.run_time = run_date.time;

  data.working.title_line_1 = "ORVANEL";
  data.working.title_line_2 = "TELMARIC";
  data.working.title_line_3 = "TRADITIONAL ZEB KEYLINE VERIFICATION";
}

void reset_fields() {
  for (Scheme scheme : check_order) {
    KeylineGroup& group = group_of(data.working, scheme);
    group.check_digit = "0";
    group.keyline_length = 0;
    group.keyline_without_check_digit = "";
    group.keyline = "";
  }
  data.working.message_board = "";
  data.working.key_line = key_line_text;
}

void display_blank_screen() {
  console::display_screen(layout::blank_screen.items, {});  // it has no data
}

void refresh_group(MainScreenRecord::Group& shown, const KeylineGroup& group) {
  shown.keyline = group.keyline;
  shown.keyline_without_check_digit = group.keyline_without_check_digit;
  shown.check_digit = group.check_digit;
  shown.keyline_length = standard::digits_of<2>(group.keyline_length);
}

// Copies every working field the main screen shows into its record, then shows it.
void refresh_and_display_main_screen() {
  const WorkingStorage& working = data.working;
  MainScreenRecord& record = data.main_record;
  record.title_line_1 = working.title_line_1;
  record.title_line_2 = working.title_line_2;
  record.title_line_3 = working.title_line_3;
  record.run_day_name = working.run_day_name;
  record.run_date = working.run_date;
  record.run_time = working.run_time;
  refresh_group(record.mod10_standard, working.mod10_standard);
  refresh_group(record.mod10_reverse, working.mod10_reverse);
  refresh_group(record.mod21, working.mod21);
  record.key_line = working.key_line;
  record.message_board = working.message_board;
  console::display_screen(layout::main_screen.items, bytes_of(record));
}

void capture_keylines() {
  data.working.mod10_standard.keyline = data.main_record.mod10_standard.keyline;
  data.working.mod10_reverse.keyline = data.main_record.mod10_reverse.keyline;
  data.working.mod21.keyline = data.main_record.mod21.keyline;
}

void display_status_message(Scheme scheme) {
  data.status_records[slot(scheme)] = group_of(data.working, scheme).status_message;
  console::Item& item = data.status_screens[slot(scheme)][0];
  item.foreground = colour_number(data.working.status_colour.foreground);
  item.background = colour_number(data.working.status_colour.background);
  console::display_screen(data.status_screens[slot(scheme)], bytes_of(data.status_records[slot(scheme)]));
}

// Waits in the pause field for the key that ends the entry; Escape here only continues.
// The field starts blank each time: holding the last key typed there, it would show that
// key over the program's name at the next result.
void pause() {
  data.pause_record = "";
  console::display_screen(layout::pause_screen.items, bytes_of(data.pause_record));
  console::input_screen(layout::pause_screen.items, bytes_of(data.pause_record));
  // What the field took and the console status are kept, and neither is examined: whichever
  // key ended the entry, Escape too, the program only continues.
  data.working.pause_response = data.pause_record;
  console::read_status(data.working.console_status);
}

void result_tail(Scheme scheme) {
  refresh_and_display_main_screen();
  display_status_message(scheme);
  pause();
}

void no_keyline_outcome() {
  record_no_keyline(data.working);
  refresh_and_display_main_screen();
  for (Scheme scheme : check_order) display_status_message(scheme);
  pause();
}

// One submission: entry, check and result. Returns false once the program is to stop.
bool pass() {
  WorkingStorage& working = data.working;
  if (working.exit_flag == "Y") return false;
  reset_fields();
  display_blank_screen();
  refresh_and_display_main_screen();
  console::input_screen(layout::main_screen.items, bytes_of(data.main_record));
  capture_keylines();
  console::read_status(working.console_status);
  if (console::interruption() != 0) return false;
  if (working.console_status.key_number == console::escape_key_number) {
    working.exit_flag = "Y";
    display_blank_screen();
    return true;
  }
  for (Scheme scheme : check_order) {
    if (group_of(working, scheme).keyline.is_blank()) continue;
    run_check(scheme, working);
    result_tail(scheme);
    return console::interruption() == 0;
  }
  no_keyline_outcome();
  return console::interruption() == 0;
}

}  // namespace

int run_verification_screen() {
  start_up();
  if (const std::string_view problem = console::open_console(); !problem.empty()) {
    std::fprintf(stderr, "keyline-verify: %.*s\n", static_cast<int>(problem.size()), problem.data());
    return 2;
  }
  set_up_console();
  while (pass()) {
  }
  console::close_console();
  // An operator's interrupt or any other signal that asked the program to end ends it as
  // that signal does, now that the terminal is given back.
  if (const int signal_number = console::interruption(); signal_number != 0) {
    console::end_by_signal(signal_number);
    return 128 + signal_number;  // as the shell tells a signal, should it not end the program
  }
  return data.working.return_code;
}

}  // namespace screen
