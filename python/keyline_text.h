#pragma once
// A keyline or a data part given from Python as a str, as the library reads text.

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace keyline_python {

// An ASCII str is read in place, without a copy: its characters are its bytes. In any
// other str each character outside ASCII stands as one byte that is no keyline character,
// so that lengths and positions in the library's answer count characters as Python does
// and such a character is an invalid character, never part of a valid keyline.
class KeylineText {
 public:
  explicit KeylineText(const pybind11::str& text);
  KeylineText(const KeylineText&) = delete;
  KeylineText& operator=(const KeylineText&) = delete;

  std::string_view view() const noexcept { return view_; }

 private:
  std::string stand_in_;
  std::string_view view_;
};

}  // namespace keyline_python
