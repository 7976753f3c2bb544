#include "python/keyline_text.h"

namespace keyline_python {

namespace {
// No keyline character, and no space either, so it is never trimmed as a trailing space.
constexpr char outside_ascii = '\x7f';
}  // namespace

KeylineText::KeylineText(const pybind11::str& text) {
  PyObject* object = text.ptr();
#if PY_VERSION_HEX < 0x030C0000
  if (PyUnicode_READY(object) != 0) throw pybind11::error_already_set();
#endif
  const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(object));
  if (PyUnicode_IS_ASCII(object)) {
    view_ = std::string_view(static_cast<const char*>(PyUnicode_DATA(object)), length);
    return;
  }
  const int kind = PyUnicode_KIND(object);
  const void* data = PyUnicode_DATA(object);
  stand_in_.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    const Py_UCS4 character = PyUnicode_READ(kind, data, static_cast<Py_ssize_t>(i));
    stand_in_[i] = character < 0x80 ? static_cast<char>(character) : outside_ascii;
  }
  view_ = stand_in_;
}

}  // namespace keyline_python
