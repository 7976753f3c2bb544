/*
 * Turns the inherited environment into the child's by editing a copy in a fixed order: removals,
 * terminal and locale, fake clock, the test's own entries, and last the sanitizer option. Setting
 * a variable drops its old entries and appends one, so positions in the list change and a name set
 * here occurs once. A later step wins over an earlier one, and the sanitizer option is added to
 * whatever the test itself supplied.
 */
#include "child_environment.h"

#include <cctype>
#include <optional>

namespace harness {
namespace {

// An entry without '=' is all name: find gives npos and substr takes the rest.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::optional<std::string> value_of(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    // The size test skips a bare "NAME", for which substr would start past the end and throw;
    // "NAME=" gives an empty value.
    if (name_of(entry) == name && entry.size() > name.size()) return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

void remove(std::vector<std::string>& environment, std::string_view name) {
  // Whole names are compared, so removing TERM leaves TERMINFO, and duplicates go together.
  std::erase_if(environment, [name](const std::string& entry) { return name_of(entry) == name; });
}

void set(std::vector<std::string>& environment, std::string_view name, std::string_view value) {
  remove(environment, name);
  environment.push_back(std::string(name) + "=" + std::string(value));
}

// Appends to a list variable such as LD_PRELOAD or ASAN_OPTIONS.
void extend(std::vector<std::string>& environment, std::string_view name, std::string_view item,
            std::string_view separator, bool in_front) {
  const std::string old = value_of(environment, name).value_or("");
  if (old.empty()) {
    set(environment, name, item);
  } else {
    set(environment, name,
        in_front ? std::string(item) + std::string(separator) + old : old + std::string(separator) + std::string(item));
  }
}

}  // namespace

bool is_fake_time(std::string_view text) {
  constexpr std::string_view shape = "0000-00-00 00:00:00";  // 0 stands for any digit
  // Equal lengths keep text[at] in range below.
  if (text.size() != shape.size()) return false;
  for (std::size_t at = 0; at < shape.size(); ++at) {
    // isdigit is undefined for negative values, which a plain char can hold.
    const bool digit = std::isdigit(static_cast<unsigned char>(text[at])) != 0;
    if (shape[at] == '0' ? !digit : text[at] != shape[at]) return false;
  }
  return true;
}

std::vector<std::string> child_environment(const std::vector<std::string>& inherited, const Options& options,
                                           std::string_view faketime_library) {
  std::vector<std::string> environment = inherited;
  remove(environment, "LINES");
  remove(environment, "COLUMNS");
  for (const std::string& name : options.unset_environment) remove(environment, name);
  if (options.term.empty()) {
    remove(environment, "TERM");
  } else {
    set(environment, "TERM", options.term);
  }
  if (!options.locale.empty()) set(environment, "LC_ALL", options.locale);
  if (!options.fake_time.empty()) {
    extend(environment, "LD_PRELOAD", faketime_library, ":", true);
    set(environment, "FAKETIME", "@" + options.fake_time);
    set(environment, "FAKETIME_DONT_FAKE_MONOTONIC", "1");
  }
  for (const std::string& entry : options.extra_environment) {
    remove(environment, name_of(entry));
    environment.push_back(entry);
  }
  if (!options.prefix.empty() || !options.fake_time.empty()) {
    extend(environment, "ASAN_OPTIONS", "verify_asan_link_order=0", ":", false);
  }
  return environment;
}

}  // namespace harness
