#pragma once
// A strict reader of flat JSON objects (string, number, null and boolean values), enough
// to tell whether a JSON Lines record is well-formed and to read its fields back.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace batch_test {

// Field name to value: strings decoded (UTF-8 as it is, a \u00HH escape of a control
// character gives its byte), {"bytes":"BASE64"} as the bytes it holds, numbers, null,
// true and false as written. No value when the text is not one well-formed object.
std::optional<std::map<std::string, std::string>> parse_flat_json_object(std::string_view text);

}  // namespace batch_test
