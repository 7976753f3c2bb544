#include "standard_functions/fields.h"

#include <gtest/gtest.h>

#include <type_traits>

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

// True when a Digit can be built from the character while compiling.
template <char C>
concept digit_literal = requires {
  typename std::integral_constant<char, standard::Digit{C}.character()>;
};

TEST(Digit, TakesOnlyTheTenDigitsAndStartsAsZero) {
  static_assert(digit_literal<'0'> && digit_literal<'5'> && digit_literal<'9'>);
  // The characters on either side of the digits, a space (a blank field) and a letter.
  static_assert(!digit_literal<'/'> && !digit_literal<':'> && !digit_literal<' '> && !digit_literal<'O'>);
  static_assert(!digit_literal<'\0'> && !digit_literal<'\xB0'>);
  EXPECT_EQ(standard::Digit{}.character(), '0');
  // Each Digit built from a character is named: clang 14 crashes generating code for a
  // temporary made by the consteval constructor once the function holds another such Digit.
  const standard::Digit seven{'7'};
  const standard::Digit two{'2'};
  const standard::Digit four{'4'};
  EXPECT_EQ(seven.character(), '7');
  EXPECT_NE(two, four);
  static_assert(sizeof(standard::Digit) == 1, "a one-character field, like Text<1>");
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
