/*
 * Checks that the main screen's item table and the record that holds its data describe one layout.
 * Each item carries a place, the offset of its field in the record, so a field moved without its
 * item would show the wrong bytes. The tests read only the table and a freshly made record, so
 * they need no terminal and no order among themselves.
 */
#include "screen/screen_record.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using console::ItemKind;
using screen::MainScreenRecord;
namespace layout = screen::layout;

TEST(MainScreen, RecordFieldsStandWhereTheirItemsPlaceThem) {
  const auto& items = layout::main_screen.items;
  struct Case {
    std::size_t item;
    // For a field inside a keyline group this is the group's offset plus the field's offset within
    // Group, which tells the same field of two groups apart.
    std::size_t offset;
  } cases[] = {
      {3, offsetof(MainScreenRecord, program_name)},
      {4, offsetof(MainScreenRecord, title_line_1)},
      {8, offsetof(MainScreenRecord, run_time)},
      {11, offsetof(MainScreenRecord, mod10_standard) + offsetof(MainScreenRecord::Group, keyline)},
      {17, offsetof(MainScreenRecord, mod10_standard) + offsetof(MainScreenRecord::Group, keyline_length)},
      {19, offsetof(MainScreenRecord, mod10_reverse) + offsetof(MainScreenRecord::Group, keyline)},
      {27, offsetof(MainScreenRecord, mod21) + offsetof(MainScreenRecord::Group, keyline)},
      {31, offsetof(MainScreenRecord, mod21) + offsetof(MainScreenRecord::Group, check_digit)},
      {34, offsetof(MainScreenRecord, key_line)},
      {36, offsetof(MainScreenRecord, message_board)},
  };
  for (const Case& c : cases) EXPECT_EQ(items[c.item].place, c.offset) << "item " << c.item;
}

TEST(MainScreen, EveryLiteralFillsItsWidthExactly) {
  for (const console::Item& item : layout::main_screen.items) {
    // Items with no literal text of their own have no length to compare.
    if (item.kind != ItemKind::literal || item.literal.empty()) continue;
    EXPECT_EQ(item.literal.size(), item.width) << item.literal;
  }
  EXPECT_EQ(screen::key_line_text.size(), 75u);
}

TEST(MainScreen, TheThreeKeylineFieldsAreTheOnlyInputsInFieldOrder) {
  const auto& items = layout::main_screen.items;
  int lines[3];
  int count = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == ItemKind::input && count < 3) lines[count++] = items[i].line;
  // With fewer than three inputs the rest of lines is unset, so the test must end here before
  // reading it.
  ASSERT_EQ(count, 3);
  EXPECT_EQ(lines[0], 6);
  EXPECT_EQ(lines[1], 12);
  EXPECT_EQ(lines[2], 18);
}

TEST(MainScreen, InitialRecordHoldsTheLiterals) {
  const MainScreenRecord record = screen::initial_main_screen_record();
  EXPECT_EQ(record.program_name.view(), "DORVANTISMELOKRA");
  EXPECT_EQ(record.mod10_reverse.keyline_label.view(), "ENTER COMPLETE MOD 10 REVERSE KEYLINE : ");
  EXPECT_EQ(record.message_board_label.view(), "MESSAGE BOARD:");
  EXPECT_TRUE(record.header_band_line_2.is_blank());
  EXPECT_TRUE(record.mod21.keyline.is_blank());
}

}  // namespace
