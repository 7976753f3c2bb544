#include "python/scheme_functions.h"

#include <array>
#include <new>
#include <string>

#include "python/keyline_text.h"

namespace keyline_python {

namespace py = pybind11;

namespace {

py::object character_or_none(std::optional<char> character) {
  if (!character) return py::none();
  return py::str(&*character, 1);
}

// The library's Verification as a tuple (outcome number, length, data part, check
// character or None); the data part is cut from the str given, so it is that str's text.
py::tuple verification(keyline::Scheme scheme, const py::str& keyline) {
  const KeylineText text(keyline);
  const keyline::Verification answer = keyline::verify(scheme, text.view());
  const auto start = answer.data_part.empty() ? 0 : answer.data_part.data() - text.view().data();
  const auto end = start + static_cast<Py_ssize_t>(answer.data_part.size());
  py::str data_part = py::reinterpret_steal<py::str>(PyUnicode_Substring(keyline.ptr(), start, end));
  if (!data_part) throw py::error_already_set();
  return py::make_tuple(static_cast<int>(answer.outcome), answer.length, std::move(data_part),
                        character_or_none(answer.check_character));
}

// is_valid is the call made once per keyline, so it is a plain CPython function taking
// one argument (METH_O): no argument parsing and no conversion, the str's ASCII bytes
// read in place. That takes a fifth of the time of a pybind11 function. Only a str is a
// keyline: anything else is answered False, as a validity test is asked of any value.
template <keyline::Scheme scheme>
PyObject* is_valid(PyObject* /*module*/, PyObject* keyline) noexcept {
  if (!PyUnicode_Check(keyline)) Py_RETURN_FALSE;
  try {
    const KeylineText text(py::reinterpret_borrow<py::str>(keyline));
    return PyBool_FromLong(keyline::is_valid(scheme, text.view()));
  } catch (py::error_already_set& error) {
    error.restore();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  }
  return nullptr;
}

// The definitions outlive the functions made of them: Python keeps pointers to them.
PyMethodDef& is_valid_definition(keyline::Scheme scheme) {
  static std::array<PyMethodDef, 3> definitions{{
      {"is_valid", &is_valid<keyline::Scheme::mod10_standard>, METH_O, nullptr},
      {"is_valid", &is_valid<keyline::Scheme::mod10_reverse>, METH_O, nullptr},
      {"is_valid", &is_valid<keyline::Scheme::mod21>, METH_O, nullptr},
  }};
  return definitions.at(static_cast<std::size_t>(scheme));
}

}  // namespace

void add_scheme_module(py::module_& module, const keyline::SchemeNames& names) {
  std::string name(names.name);
  for (char& c : name) c = c == '-' ? '_' : c;
  const std::string title(names.title);
  py::module_ scheme_module =
      module.def_submodule(name.c_str(), ("The " + title + " functions of the library.").c_str());
  scheme_module.attr("name") = py::str(names.name.data(), names.name.size());
  scheme_module.attr("title") = title;

  const keyline::Scheme scheme = names.scheme;
  static std::array<std::string, 3> is_valid_docs;
  std::string& doc = is_valid_docs.at(static_cast<std::size_t>(scheme));
  doc = "is_valid(keyline, /)\n--\n\nTrue if the keyline passes " + title +
        ": its data part, its check character as typed, then any number of spaces. False for anything "
        "else, a value that is not a str included.";
  PyMethodDef& definition = is_valid_definition(scheme);
  definition.ml_doc = doc.c_str();
  // Its __module__ is the package's module that offers it.
  const py::str offered_by("keyline." + name);
  auto function = py::reinterpret_steal<py::object>(PyCFunction_NewEx(&definition, nullptr, offered_by.ptr()));
  if (!function) throw py::error_already_set();
  scheme_module.attr("is_valid") = function;
  scheme_module.def(
      "verify", [scheme](const py::str& keyline) { return verification(scheme, keyline); }, py::arg("keyline"),
      ("The library's answer for a keyline in " + title +
       ": (outcome number, length, data part, check character or None).")
          .c_str());
  scheme_module.def(
      "check_character",
      [scheme](const py::str& data_part) {
        return character_or_none(keyline::check_character(scheme, KeylineText(data_part).view()));
      },
      py::arg("data_part"),
      ("The " + title +
       " check character of a data part, or None where it has none (a character outside the keyline "
       "characters, a space included, or more than 15 characters).")
          .c_str());
}

}  // namespace keyline_python
