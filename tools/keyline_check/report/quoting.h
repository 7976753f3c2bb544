#pragma once
// How a message shows a file name, or an option or value as it was given: in the form a
// shell takes back as the same bytes, as GNU tools show them. Bytes that need no quoting
// stand as they are (slips.txt); others are put in single quotes ('a b', '' for nothing),
// or in double quotes where only a single quote needs them ("it's"), and each byte that is
// not printable ASCII is written as $'\n' or $'\377' between the quoted pieces, so that a
// message is one line and sends nothing to the terminal. Reports keep their own escaping
// (escaping.h); this is for messages alone.

#include <cstddef>
#include <string_view>

#include "tools/keyline_check/report/output_buffer.h"

namespace keyline_check {

// A file name, quoted where it needs it; a colon needs it too, for a message follows the
// name with one.
void put_quoted_file_name(OutputBuffer& to, std::string_view name);
// An option or a value as given, always in quotes ('--s', 'mod11').
void put_quoted(OutputBuffer& to, std::string_view text);

// The most bytes either form takes for `bytes` bytes.
constexpr std::size_t most_quoted(std::size_t bytes) { return 7 * bytes + 2; }

// "keyline-check: NAME: what went wrong", the file's name quoted.
void put_file_error(OutputBuffer& messages, std::string_view name, int error_number);
// The same for what the tool names in its own words ("standard output"), as it stands.
void put_error(OutputBuffer& messages, std::string_view what, int error_number);

}  // namespace keyline_check
