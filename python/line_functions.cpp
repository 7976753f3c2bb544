#include "python/line_functions.h"

#include <optional>
#include <string>
#include <string_view>

#include "keyline/keyline.h"
#include "python/byte_buffer.h"

namespace keyline_python {

namespace py = pybind11;

namespace {

std::string scheme_list() {
  std::string list;
  for (const keyline::SchemeNames& names : keyline::schemes) {
    if (!list.empty()) list += ", ";
    list += names.name;
  }
  return list;
}

keyline::Scheme scheme_of(py::handle name) {
  if (!PyUnicode_Check(name.ptr())) {
    throw py::type_error("scheme must be a str, one of " + scheme_list() + ", not " +
                         std::string(Py_TYPE(name.ptr())->tp_name));
  }
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  const std::string_view view(text, static_cast<std::size_t>(size));
  const std::optional<keyline::Scheme> scheme = keyline::scheme_from_name(view);
  if (!scheme) throw py::value_error("unknown scheme '" + std::string(view) + "': it is one of " + scheme_list());
  return *scheme;
}

// A bytes object of `size` bytes to be written before anyone else sees it.
py::bytes unfilled_bytes(std::size_t size) {
  auto bytes = py::reinterpret_steal<py::bytes>(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
  if (!bytes) throw py::error_already_set();
  return bytes;
}

char* bytes_of(py::bytes& bytes) { return PyBytes_AS_STRING(bytes.ptr()); }

std::size_t lines_in(std::string_view text) {
  const py::gil_scoped_release unlocked;
  return keyline::count_lines(text);
}

// The answers a call wrote into a result made for `made` lines. The kernel answers every
// line up to the count it is given, but a buffer that another thread changes while the
// GIL is released may have fewer lines when they are answered than when they were
// counted: the bytes past the answers were never written, and are not given back.
py::bytes written_part(py::bytes result, std::size_t made, std::size_t written) {
  if (written == made) return result;
  return {bytes_of(result), written};
}

static_assert(sizeof(keyline::Outcome) == 1, "an outcome is stored as one byte");

py::object verify_lines(py::handle scheme_name, py::handle data) {
  const keyline::Scheme scheme = scheme_of(scheme_name);
  const ByteBuffer buffer(data);
  const std::string_view text = buffer.bytes();
  const std::size_t lines = lines_in(text);
  py::bytes outcomes = unfilled_bytes(lines);
  keyline::LinesVerified verified{};
  {
    const py::gil_scoped_release unlocked;
    // One call for every line: the capacity is the text's own count of lines. Each
    // outcome goes out as its number, one byte.
    verified =
        keyline::verify_lines(scheme, text, reinterpret_cast<keyline::Outcome*>(bytes_of(outcomes)), nullptr, lines);
  }
  return py::module_::import("array").attr("array")("B", written_part(std::move(outcomes), lines, verified.lines));
}

py::bytes calc_check_digits(py::handle scheme_name, py::handle data) {
  const keyline::Scheme scheme = scheme_of(scheme_name);
  const ByteBuffer buffer(data);
  const std::string_view text = buffer.bytes();
  const std::size_t lines = lines_in(text);
  py::bytes characters = unfilled_bytes(lines);
  keyline::LinesVerified done{};
  {
    const py::gil_scoped_release unlocked;
    done = keyline::check_characters_of_lines(scheme, text, bytes_of(characters), nullptr, lines);
  }
  return written_part(std::move(characters), lines, done.lines);
}

}  // namespace

void add_line_functions(py::module_& module) {
  module.def("verify_lines", &verify_lines, py::arg("scheme"), py::arg("data"),
             "The outcome of every line (ended by LF or CR LF) of a bytes-like buffer, one byte each.");
  module.def("calc_check_digits", &calc_check_digits, py::arg("scheme"), py::arg("data"),
             "The check character of every line (ended by LF or CR LF) taken as a data part, b'\\0' for none.");
}

}  // namespace keyline_python
