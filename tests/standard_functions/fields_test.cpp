#include "standard_functions/fields.h"

#include <gtest/gtest.h>

namespace {

using standard::Text;

TEST(Text, AMoveIntoItPadsOrCutsOnTheRight) {
  struct Case {
    std::string_view value;
    std::string_view shown;
  } cases[] = {{"", "     "}, {"AB", "AB   "}, {"ABCDE", "ABCDE"}, {"ABCDEFG", "ABCDE"}, {" A", " A   "}};
  for (const Case& c : cases) {
    const Text<5> text(c.value);
    EXPECT_EQ(text.view(), c.shown) << c.value;
  }
  Text<3> shorter;
  shorter = Text<5>("WXYZ ");
  EXPECT_EQ(shorter.view(), "WXY");
  Text<8> longer;
  longer = Text<5>("WXYZ ");
  EXPECT_EQ(longer.view(), "WXYZ    ");
}

TEST(Text, IsBlankOnlyWhenEveryCharacterIsASpace) {
  EXPECT_TRUE(Text<16>().is_blank());
  EXPECT_FALSE(Text<16>("               7").is_blank());
  EXPECT_FALSE(Text<16>("7").is_blank());
}

TEST(Text, PositionsCountFromOne) {
  Text<3> text("abc");
  EXPECT_EQ(text.at(1), 'a');
  EXPECT_EQ(text.at(3), 'c');
  text.set(2, 'X');
  EXPECT_EQ(text.view(), "aXc");
}

TEST(SubscriptCheck, AnIndexOutsideItsTableStopsTheProgram) {
  const Text<3> text("abc");
  EXPECT_EXIT((void)text.at(4), testing::ExitedWithCode(70), "run-time error 153: subscript out of range");
  EXPECT_EXIT((void)text.at(0), testing::ExitedWithCode(70), "run-time error 153");
  standard::Table<int, 7> table{};
  table[7] = 1;
  EXPECT_EQ(table[7], 1);
  EXPECT_EXIT(table[8] = 1, testing::ExitedWithCode(70), "subscript out of range");
}

}  // namespace
