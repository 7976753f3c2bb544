/*
 * Flattens one JSON record into a map from dotted names to text: parse_record parses and checks
 * the outermost value, add_fields walks it recursively, and from_base64 decodes the fields that
 * hold raw bytes.
 */
#include "json_check.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace batch_test {
namespace {

std::optional<std::string> from_base64(const std::string& text) {
  constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding adds six zero bits, so the group still fills 24 bits and the shifts below hold.
      const std::size_t value = c == '=' ? 0 : digits.find(c);
      if (value == std::string_view::npos) return std::nullopt;
      padding += c == '=' ? 1 : 0;
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    bytes += static_cast<char>(group >> 16 & 0xFF);
    // With "Mg==" the group is 0x320000 and padding is 2, so only the byte 0x32 is kept.
    if (padding < 2) bytes += static_cast<char>(group >> 8 & 0xFF);
    if (padding < 1) bytes += static_cast<char>(group & 0xFF);
  }
  return bytes;
}

bool add_fields(const nlohmann::json& object, const std::string& outer, std::map<std::string, std::string>& fields) {
  for (const auto& [name, value] : object.items()) {
    // The field "passed" inside "counts" becomes "counts.passed"; an empty outer marks the top
    // level.
    const std::string key = outer.empty() ? name : outer + "." + name;
    // Must come before the general object branch, which would store the text under "keyline.text"
    // instead of "keyline".
    if (value.is_object() && value.size() == 1 && value.contains("text") && value["text"].is_string()) {
      fields[key] = value["text"].get<std::string>();
    } else if (value.is_object() && value.size() == 1 && value.contains("bytes") && value["bytes"].is_string()) {
      const std::optional<std::string> bytes = from_base64(value["bytes"].get<std::string>());
      if (!bytes) return false;
      fields[key] = *bytes;
    } else if (value.is_object()) {
      // A failure at any depth ends the walk with fields partly filled; parse_record then drops
      // the map.
      if (!add_fields(value, key, fields)) return false;
    } else if (value.is_string()) {
      fields[key] = value.get<std::string>();
    } else if (value.is_number() || value.is_boolean() || value.is_null()) {
      fields[key] = value.dump();
    } else {
      return false;  // no record holds an array
    }
  }
  return true;
}

}  // namespace

std::optional<std::map<std::string, std::string>> parse_record(std::string_view text) {
  // The false turns exceptions off, so malformed text gives a discarded value to test for.
  const nlohmann::json record = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (record.is_discarded() || !record.is_object()) return std::nullopt;
  std::map<std::string, std::string> fields;
  if (!add_fields(record, "", fields)) return std::nullopt;
  return fields;
}

}  // namespace batch_test
