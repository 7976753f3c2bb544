#pragma once
// keyline-check's JSON Lines read back with an independent parser (nlohmann::json), so that
// what the tool writes is held to JSON itself, not to the writer's idea of it.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace batch_test {

// A record's fields, each as text: a {"text":...} object as its text, {"bytes":"BASE64"}
// as the bytes it holds, a string as itself, numbers, null, true and false as written,
// and the fields of a nested object as "outer.inner". No value when the text is not one
// well-formed JSON object, or a field holds what a record never should.
std::optional<std::map<std::string, std::string>> parse_record(std::string_view text);

}  // namespace batch_test
