#include "json_check.h"

#include <cctype>

namespace batch_test {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool at_end() const { return i_ == text_.size(); }
  bool take(char c) {
    if (i_ < text_.size() && text_[i_] == c) return ++i_, true;
    return false;
  }
  bool take_word(std::string_view word) {
    if (text_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string value;
    while (i_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[i_++]);
      if (c == '"') return value;
      if (c < 0x20) return std::nullopt;  // JSON escapes all of these
      if (c != '\\') {
        value += static_cast<char>(c);
        continue;
      }
      if (i_ >= text_.size()) return std::nullopt;
      const char escape = text_[i_++];
      if (escape == '"' || escape == '\\' || escape == '/') {
        value += escape;
      } else if (escape == 'u') {
        if (i_ + 4 > text_.size()) return std::nullopt;
        unsigned code = 0;
        for (int k = 0; k < 4; ++k) {
          const char h = text_[i_++];
          if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
          code = code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        if (code >= 0x80) return std::nullopt;  // the tool escapes only control characters
        value += static_cast<char>(code);
      } else {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // {"bytes":"BASE64"}: the bytes themselves.
  std::optional<std::string> bytes() {
    if (!take_word("{\"bytes\":")) return std::nullopt;
    const std::optional<std::string> encoded = string();
    if (!encoded || !take('}') || encoded->size() % 4 != 0) return std::nullopt;
    constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    for (std::size_t i = 0; i < encoded->size(); i += 4) {
      unsigned group = 0;
      int padding = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        const char c = (*encoded)[i + k];
        const std::size_t digit = digits.find(c);
        if (c == '=') ++padding;
        else if (digit == std::string_view::npos || padding > 0) return std::nullopt;
        group = group << 6 | (c == '=' ? 0U : static_cast<unsigned>(digit));
      }
      decoded += static_cast<char>(group >> 16 & 0xFF);
      if (padding < 2) decoded += static_cast<char>(group >> 8 & 0xFF);
      if (padding < 1) decoded += static_cast<char>(group & 0xFF);
    }
    return decoded;
  }

  std::optional<std::string> value() {
    if (i_ < text_.size() && text_[i_] == '"') return string();
    if (i_ < text_.size() && text_[i_] == '{') return bytes();
    for (std::string_view word : {"null", "true", "false"})
      if (take_word(word)) return std::string(word);
    const std::size_t start = i_;
    take('-');
    if (i_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[i_]))) return std::nullopt;
    if (text_[i_] == '0' && i_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i_ + 1])))
      return std::nullopt;  // no leading zeros
    while (i_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i_]))) ++i_;
    return std::string(text_.substr(start, i_ - start));
  }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<std::map<std::string, std::string>> parse_flat_json_object(std::string_view text) {
  Reader reader(text);
  std::map<std::string, std::string> fields;
  if (!reader.take('{')) return std::nullopt;
  if (!reader.take('}')) {
    do {
      std::optional<std::string> name = reader.string();
      if (!name || !reader.take(':')) return std::nullopt;
      std::optional<std::string> value = reader.value();
      if (!value || !fields.emplace(*name, *value).second) return std::nullopt;
    } while (reader.take(','));
    if (!reader.take('}')) return std::nullopt;
  }
  if (!reader.at_end()) return std::nullopt;
  return fields;
}

}  // namespace batch_test
