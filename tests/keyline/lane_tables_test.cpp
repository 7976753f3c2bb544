// The compile-time tables of the vector paths, read on any processor: the lanes they give,
// looked up one by one as the vector instructions look them up all at once, classify every
// byte as the character tables do and give every data part the check character the scheme
// gives.

#include "keyline/lane_tables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "keyline/character_tables.h"
#include "keyline/keyline.h"

namespace {

using keyline::Scheme;

// A byte is a keyline character when the classes of its two nibbles share a bit, and its
// MOD 21 value is its low nibble plus the offset of its high one.
TEST(LaneTables, NibblesClassifyEveryByteAndGiveItsValue) {
  const keyline::batch::NibbleLanes& lanes = keyline::batch::nibble_lanes;
  for (int byte = 0; byte < 256; ++byte) {
    const auto high = static_cast<std::size_t>(byte >> 4);
    const auto low = static_cast<std::size_t>(byte & 0x0F);
    const bool classed = (lanes.high_class[high] & lanes.low_accepted[low]) != 0;
    const auto character = static_cast<char>(byte);
    EXPECT_EQ(classed, keyline::is_keyline_character(character)) << "byte " << byte;
    if (!classed) continue;
    EXPECT_EQ((lanes.mod21_offset[high] + low) & 0xFF, keyline::mod21_values[keyline::byte_of(character)])
        << "byte " << byte;
    EXPECT_EQ(low, keyline::mod10_values[keyline::byte_of(character)]) << "byte " << byte;
  }
}

// The 16 lanes at table + 16 - shift, as the paths load a sliding table for a line.
std::uint8_t slid(const std::uint8_t* table, std::size_t shift, std::size_t lane) { return table[16 - shift + lane]; }

// The check character of a data part of keyline characters, computed lane by lane from the
// tables alone, as the vector paths compute it for each line.
char check_character_from_lanes(Scheme scheme, const std::string& data_part) {
  namespace lanes = keyline::batch;
  const std::size_t length = data_part.size();
  std::uint32_t sum = 0;
  for (std::size_t lane = 0; lane < 16; ++lane) {
    // A line's lanes past its data part hold whatever follows it.
    const auto byte = static_cast<std::uint8_t>(lane < length ? data_part[lane] : '7');
    const std::size_t high = byte >> 4;
    const std::size_t low = byte & 0x0F;
    const std::uint32_t one = lanes::mod10_lanes.at_weight_one[low];
    const std::uint32_t two = lanes::mod10_lanes.at_weight_two[low];
    switch (scheme) {
      case Scheme::mod10_standard: {
        const bool weight_two = lanes::mod10_standard_weight_two.lanes[lane] == 0xFF;
        sum += (weight_two ? two : one) & slid(lanes::window, length, lane);
        break;
      }
      case Scheme::mod10_reverse: {
        const std::uint8_t weight = slid(lanes::mod10_reverse_weights.lanes, length, lane);
        sum += weight == 0 ? 0 : weight == 2 ? two : one;
        break;
      }
      case Scheme::mod21: {
        const auto value = static_cast<std::uint8_t>(lanes::nibble_lanes.mod21_offset[high] + low);
        sum += std::uint32_t{value} * slid(lanes::mod21_weights.lanes, length, lane);
        break;
      }
    }
  }
  const std::string_view checks = scheme == Scheme::mod21
                                      ? std::string_view(lanes::mod21_checks.data(), lanes::mod21_checks.size())
                                      : std::string_view(lanes::mod10_checks.data(), lanes::mod10_checks.size());
  EXPECT_LT(sum, checks.size()) << data_part;
  return sum < checks.size() ? checks[sum] : '\0';
}

TEST(LaneTables, GiveEveryDataPartTheSchemesCheckCharacter) {
  std::mt19937 random(5);
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    SCOPED_TRACE(std::string(entry.name));
    std::vector<std::string> data_parts;
    // Every length, with the largest and the smallest values at every weight, and random.
    for (std::size_t length = 0; length <= keyline::data_part_width; ++length) {
      for (const char character : keyline::keyline_characters) data_parts.emplace_back(length, character);
      for (int round = 0; round < 200; ++round) {
        std::string data_part(length, '0');
        for (char& character : data_part)
          character = keyline::keyline_characters[random() % keyline::keyline_characters.size()];
        data_parts.push_back(data_part);
      }
    }
    for (const std::string& data_part : data_parts)
      ASSERT_EQ(check_character_from_lanes(entry.scheme, data_part),
                keyline::check_character(entry.scheme, data_part).value())
          << "\"" << data_part << "\"";
  }
}

}  // namespace
