/*
 * Describes four items at compile time and checks where each lands on the screen and in the
 * record.
 */
#include "console/screen_description.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using console::ItemKind;

TEST(ScreenDescription, ItemsWithoutAPositionFollowThePreviousItem) {
  constexpr auto description = console::describe(std::array{
      console::Item{console::follows_previous, console::follows_previous, 3, ItemKind::literal},
      console::Item{console::follows_previous, console::follows_previous, 4, ItemKind::output},
      console::Item{5, 10, 2, ItemKind::input},
      console::Item{console::follows_previous, console::follows_previous, 1, ItemKind::input},
  });
  const auto at = [&](std::size_t i) { return console::position_of(description.items, i); };
  EXPECT_EQ(at(0).line, 1);
  EXPECT_EQ(at(0).column, 1);
  EXPECT_EQ(at(1).column, 4);
  EXPECT_EQ(at(2).line, 5);
  EXPECT_EQ(at(2).column, 10);
  EXPECT_EQ(at(3).line, 5);
  EXPECT_EQ(at(3).column, 12);
  // Every item takes room in the record, the literal too: 3 + 4 + 2 = 9 characters come before the
  // last item, and its own 1 makes 10.
  EXPECT_EQ(description.items[3].place, 9);
  EXPECT_EQ(description.record_size, 10u);
}

}  // namespace
