// keyline._keyline: the keyline library for Python. The package keyline (keyline/__init__.py)
// builds its modules, exceptions and the Outcome enum on these functions.

#include <pybind11/pybind11.h>

#include <string_view>

#include "keyline/keyline.h"
#include "python/line_functions.h"
#include "python/scheme_functions.h"

namespace py = pybind11;

namespace {

py::str str_of(std::string_view text) { return {text.data(), text.size()}; }

}  // namespace

PYBIND11_MODULE(_keyline, module) {
  module.doc() = "The keyline library's check characters; use the package keyline.";

  py::list names;
  for (const keyline::SchemeNames& scheme : keyline::schemes) {
    keyline_python::add_scheme_module(module, scheme);
    names.append(str_of(scheme.name));
  }
  module.attr("schemes") = py::tuple(names);
  // The library's version, which is the project's and the package's.
  module.attr("__version__") = str_of(keyline::version());
  module.attr("keyline_width") = keyline::keyline_width;
  module.attr("data_part_width") = keyline::data_part_width;
  module.attr("keyline_characters") = str_of(keyline::keyline_characters);

  // The outcomes' names in the library, in the order of their numbers.
  py::list outcomes;
  for (auto outcome = keyline::Outcome::passed; outcome <= keyline::Outcome::unknown_scheme;
       outcome = static_cast<keyline::Outcome>(static_cast<int>(outcome) + 1)) {
    outcomes.append(str_of(keyline::outcome_name(outcome)));
  }
  module.attr("outcome_names") = py::tuple(outcomes);

  keyline_python::add_line_functions(module);
  module.def(
      "batch_path", [] { return str_of(keyline::batch_path_name()); },
      "The batch kernel's path on this processor: scalar, sse4.2, avx2 or avx512.");
}
