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
      if (c < 0x20 || c >= 0x80) return std::nullopt;  // the tool escapes all of these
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
        if (code > 0xff) return std::nullopt;
        value += static_cast<char>(code);
      } else {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> value() {
    if (i_ < text_.size() && text_[i_] == '"') return string();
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
