#pragma once
// A strict reader of flat JSON objects (string, number, null and boolean values), enough
// to tell whether a JSON Lines record is well-formed and to read its fields back.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace batch_test {

// Field name to value: strings decoded (a \u00HH escape gives the byte HH), numbers,
// null, true and false as written. No value when the text is not one well-formed object.
std::optional<std::map<std::string, std::string>> parse_flat_json_object(std::string_view text);

}  // namespace batch_test
