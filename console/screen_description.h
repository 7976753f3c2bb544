#pragma once
// A screen description: an ordered table of items and the data record that holds the
// items' data laid end to end in item order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace console {

enum class Colour : std::uint8_t { black = 0, blue, green, cyan, red, magenta, brown, white };

// An item that carries no colour of its own shows the console's default colour.
inline constexpr std::uint8_t default_colour = 0xFF;

constexpr std::uint8_t number(Colour colour) { return static_cast<std::uint8_t>(colour); }

enum class ItemKind : std::uint8_t {
  blank_screen,  // clears the whole console to its background and makes that the default
  literal,       // fixed text, shown from the record
  output,        // a working field, shown from the record
  input,         // a working field the operator edits in place
};

// Line 0 means "no position of its own": the item follows the previous item on the same
// line, and a first item without a position sits at line 1, column 1.
inline constexpr std::uint8_t follows_previous = 0;

struct Item {
  std::uint8_t line = follows_previous;
  std::uint8_t column = follows_previous;
  std::uint8_t width = 0;
  ItemKind kind = ItemKind::literal;
  std::uint8_t foreground = default_colour;
  std::uint8_t background = default_colour;
  bool highlight = false;
  bool blink = false;
  std::string_view literal = {};  // the initial data of a literal item
  std::uint16_t place = 0;        // offset of the item's data in the record, set by describe()
};

// Where an item stands once "follows previous" is resolved.
struct Position {
  std::uint8_t line;
  std::uint8_t column;
};

template <std::size_t ItemCount>
struct ScreenDescription {
  std::array<Item, ItemCount> items;
  std::size_t record_size;
};

// Lays the items' data end to end: each item's place is the sum of the widths before it.
template <std::size_t ItemCount>
constexpr ScreenDescription<ItemCount> describe(std::array<Item, ItemCount> items) {
  std::size_t place = 0;
  for (Item& item : items) {
    item.place = static_cast<std::uint16_t>(place);
    if (item.kind != ItemKind::blank_screen) place += item.width;
  }
  return {items, place};
}

// Positions of every item, in item order.
constexpr Position position_of(std::span<const Item> items, std::size_t index) {
  Position position{1, 1};
  for (std::size_t i = 0; i <= index; ++i) {
    const Item& item = items[i];
    if (item.line != follows_previous) {
      position = {item.line, item.column};
    } else if (i > 0) {
      position.column = static_cast<std::uint8_t>(position.column + items[i - 1].width);
    }
  }
  return position;
}

// Copies every literal of a description into its record: the record's initial values.
template <std::size_t ItemCount>
constexpr void fill_literals(const ScreenDescription<ItemCount>& description, std::span<char> record) {
  for (const Item& item : description.items) {
    if (item.kind != ItemKind::literal) continue;
    for (std::size_t i = 0; i < item.width; ++i)
      record[item.place + i] = i < item.literal.size() ? item.literal[i] : ' ';
  }
}

}  // namespace console
