#include "console/console_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "console/field_editing.h"
#include "console/keys.h"
#include "console/terminal.h"
#include "standard_functions/fields.h"

namespace console {

namespace {

constexpr std::size_t function_key_count = 128;
constexpr std::size_t editing_function_count = 96;
constexpr std::size_t option_count = 64;
constexpr std::uint8_t highest_setting = 3;

constexpr std::uint8_t does_its_work = 2;

struct FacilityState {
  std::array<std::uint8_t, function_key_count> function_keys{};  // all disabled at first
  std::array<std::uint8_t, editing_function_count> editing_functions = [] {
    std::array<std::uint8_t, editing_function_count> settings{};
    settings.fill(does_its_work);
    return settings;
  }();
  // Kept as set; nothing reads them (see set_option).
  std::array<std::uint8_t, option_count> options{};
  ConsoleStatus status{};

  // What stands on the console since it was last cleared, so that a resized window can
  // be painted again whole. The records are the caller's working storage.
  struct Shown {
    std::span<const Item> items;
    std::span<const char> record;
  };
  static constexpr std::size_t most_shown = 8;
  std::array<Shown, most_shown> shown{};
  std::size_t shown_count = 0;
};

FacilityState facility;

void paint_item(std::span<const Item> items, std::size_t index, std::span<const char> record) {
  const Item& item = items[index];
  if (item.kind == ItemKind::blank_screen) {
    terminal::clear(item.background == default_colour ? number(Colour::black) : item.background);
    return;
  }
  standard::check_subscript(std::size_t{item.place} + item.width, record.size());
  terminal::put(position_of(items, index), {record.data() + item.place, item.width}, item.foreground, item.background,
                item.highlight, item.blink);
}

void paint(std::span<const Item> items, std::span<const char> record) {
  for (std::size_t i = 0; i < items.size(); ++i) paint_item(items, i, record);
}

void remember_shown(std::span<const Item> items, std::span<const char> record) {
  const bool clears = !items.empty() && items.front().kind == ItemKind::blank_screen;
  if (clears) facility.shown_count = 0;
  if (facility.shown_count == FacilityState::most_shown) {
    // Keep the first (the clearing screen) and the latest ones.
    for (std::size_t i = 1; i + 1 < FacilityState::most_shown; ++i) facility.shown[i] = facility.shown[i + 1];
    --facility.shown_count;
  }
  facility.shown[facility.shown_count++] = {items, record};
}

// Whether the console holds nothing but a blank screen, as after Escape: such a picture
// has nothing to read and may stay after the program.
bool only_a_blank_screen_shown() {
  if (facility.shown_count != 1) return false;
  const std::span<const Item> items = facility.shown[0].items;
  return std::all_of(items.begin(), items.end(), [](const Item& item) { return item.kind == ItemKind::blank_screen; });
}

void repaint_all() {
  for (std::size_t i = 0; i < facility.shown_count; ++i) paint(facility.shown[i].items, facility.shown[i].record);
  terminal::repaint_whole();
}

// The size the screens on the console need: their last line and last column.
terminal::Size needed_size() {
  terminal::Size needed{1, 1};
  for (std::size_t s = 0; s < facility.shown_count; ++s) {
    const std::span<const Item> items = facility.shown[s].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].kind == ItemKind::blank_screen) continue;
      const Position at = position_of(items, i);
      needed.lines = std::max(needed.lines, int{at.line});
      needed.columns = std::max(needed.columns, at.column + items[i].width - 1);
    }
  }
  return needed;
}

bool fits(terminal::Size needed, terminal::Size has) {
  return has.lines >= needed.lines && has.columns >= needed.columns;
}

// Instead of a screen cut to pieces, a window too small for it says what it needs.
void show_size_message(terminal::Size needed, terminal::Size has) {
  char needs[32];
  char window[32];
  std::snprintf(needs, sizeof needs, "SCREEN NEEDS %d X %d", needed.columns, needed.lines);
  std::snprintf(window, sizeof window, "WINDOW IS %d X %d", has.columns, has.lines);
  const std::uint8_t white = number(Colour::white);
  const std::uint8_t black = number(Colour::black);
  terminal::clear(black);
  terminal::put({1, 1}, needs, white, black, true, false);
  terminal::put({2, 1}, window, white, black, false, false);
  terminal::put({3, 1}, "ENLARGE IT, OR ESCAPE=END/EXIT", white, black, false, false);
  terminal::place_cursor({1, 1});
  terminal::repaint_whole();
}

void end_input(char kind, std::uint8_t key_number, std::uint8_t raw_key) {
  facility.status = {kind, key_number, raw_key};
}

std::uint8_t editing_setting(EditingFunction function) {
  return facility.editing_functions[static_cast<std::size_t>(function)];
}

EditingFunction editing_function_of(KeyName name) {
  switch (name) {
    case KeyName::left: return EditingFunction::left;
    case KeyName::right: return EditingFunction::right;
    case KeyName::up: return EditingFunction::previous_item;
    case KeyName::down: return EditingFunction::next_item;
    case KeyName::home: return EditingFunction::home;
    case KeyName::end: return EditingFunction::end;
    case KeyName::backspace: return EditingFunction::backspace;
    default: return EditingFunction::delete_character;
  }
}

bool is_editing_key(KeyName name) {
  switch (name) {
    case KeyName::left:
    case KeyName::right:
    case KeyName::up:
    case KeyName::down:
    case KeyName::home:
    case KeyName::end:
    case KeyName::backspace:
    case KeyName::delete_character: return true;
    default: return false;
  }
}

// The input items of a description, in item order.
struct InputItems {
  static constexpr std::size_t most = 16;
  std::array<std::size_t, most> index{};
  std::size_t count = 0;
};

InputItems input_items_of(std::span<const Item> items) {
  InputItems inputs;
  for (std::size_t i = 0; i < items.size() && inputs.count < InputItems::most; ++i)
    if (items[i].kind == ItemKind::input) inputs.index[inputs.count++] = i;
  return inputs;
}

}  // namespace

void set_key_settings(std::uint8_t& request, const KeySettings& settings) {
  const bool function_keys = settings.key_kind == function_key_kind;
  const bool editing = settings.key_kind == editing_function_kind;
  const std::size_t limit = function_keys ? function_key_count : editing_function_count;
  const std::size_t last = std::size_t{settings.first_key} + settings.key_count;
  if (settings.setting > highest_setting || (!function_keys && !editing) || last > limit) {
    request = request_refused;
    return;
  }
  // An editing function that no key of this terminal is decoded to (85, say) keeps its
  // setting without effect.
  std::uint8_t* table = function_keys ? facility.function_keys.data() : facility.editing_functions.data();
  for (std::size_t key = settings.first_key; key < last; ++key) table[key] = settings.setting;
}

void set_option(std::uint8_t& request, const Option& option) {
  if (option.index >= option_count) {
    request = request_refused;
    return;
  }
  // Stored for the run; no behaviour of this console depends on an option.
  facility.options[option.index] = option.value;
}

// Accepted, and without effect on this terminal: nothing it does depends on them.
void facility_request(std::uint8_t& /*request*/, const std::uint8_t& /*argument*/) {}

std::string_view open_console() {
  switch (terminal::open()) {
    case terminal::Unusable::no: break;
    case terminal::Unusable::not_a_terminal: return "standard input and output must be a terminal";
    case terminal::Unusable::unknown_type: return "TERM must name a terminal type that terminfo knows";
    case terminal::Unusable::no_cursor_addressing:
      return "the terminal type in TERM must be able to position the cursor";
  }
  standard::set_cleanup_before_stop(close_console);
  return {};
}

void close_console() {
  terminal::close(only_a_blank_screen_shown() ? terminal::LastPicture::blank_screen_left
                                              : terminal::LastPicture::cleared_away);
}

void display_screen(std::span<const Item> items, std::span<const char> record) {
  remember_shown(items, record);
  paint(items, record);
}

namespace {

// Where the operator is in an input: which input item, and where in it.
struct Entry {
  InputItems inputs;
  std::size_t current = 0;
  std::size_t cursor = 0;
};

// Whether a key ends the input by its setting; if so the console status says which key.
bool ends_by_setting(const KeyPress& key) {
  if (key.name == KeyName::escape || key.name == KeyName::function_key) {
    if (facility.function_keys[key.function_key] != key_ends_input) return false;
    end_input(function_key_kind, key.function_key, key.function_key);
    return true;
  }
  if (!is_editing_key(key.name)) return false;
  const EditingFunction function = editing_function_of(key.name);
  if (editing_setting(function) != key_ends_input) return false;
  const auto function_number = static_cast<std::uint8_t>(function);
  end_input(editing_function_kind, function_number, function_number);
  return true;
}

// Moves between the input items or edits the current one.
void move_or_edit(Entry& entry, std::span<const Item> items, std::span<char> record, const KeyPress& key) {
  if (entry.inputs.count == 0) return;
  const auto field_of = [&](std::size_t input) {
    const Item& item = items[entry.inputs.index[input]];
    standard::check_subscript(std::size_t{item.place} + item.width, record.size());
    return record.subspan(item.place, item.width);
  };
  if (key.name == KeyName::up || key.name == KeyName::down) {
    if (key.name == KeyName::up && entry.current > 0) --entry.current;
    if (key.name == KeyName::down && entry.current + 1 < entry.inputs.count) ++entry.current;
    entry.cursor = end_of_text(field_of(entry.current));
    return;
  }
  if (key.name != KeyName::character && !is_editing_key(key.name)) return;
  if (is_editing_key(key.name) && editing_setting(editing_function_of(key.name)) == key_disabled) return;
  entry.cursor = edit_field(field_of(entry.current), entry.cursor, key);
  paint_item(items, entry.inputs.index[entry.current], record);
}

}  // namespace

void input_screen(std::span<const Item> items, std::span<char> record) {
  Entry entry{input_items_of(items)};
  bool too_small = false;
  terminal::Size size_told{0, 0};
  for (;;) {
    const terminal::Size needed = needed_size();
    const terminal::Size has = terminal::size();
    if (!fits(needed, has)) {
      if (!too_small || has.lines != size_told.lines || has.columns != size_told.columns)
        show_size_message(needed, has);
      too_small = true;
      size_told = has;
    } else if (too_small) {
      too_small = false;
      repaint_all();
    }
    if (!too_small && entry.inputs.count > 0) {
      const Position at = position_of(items, entry.inputs.index[entry.current]);
      terminal::place_cursor({at.line, static_cast<std::uint8_t>(at.column + entry.cursor)});
    }
    if (!terminal::input_pending()) terminal::show();

    const KeyPress key = terminal::read_key();
    if (key.name == KeyName::interrupt) {
      end_input(' ', 0xFF, 0xFF);
      return;
    }
    // While the window is too small for the screen only Escape counts.
    if (too_small && key.name != KeyName::escape) continue;
    if (key.name == KeyName::enter) {
      end_input(enter_key_kind, '0', 0);
      return;
    }
    if (ends_by_setting(key)) return;
    if (key.name == KeyName::resize) {
      repaint_all();
      continue;
    }
    move_or_edit(entry, items, record, key);
  }
}

void read_status(ConsoleStatus& status) { status = facility.status; }

int interruption() { return terminal::interruption(); }

void end_by_signal(int signal_number) { terminal::end_by_signal(signal_number); }

}  // namespace console
