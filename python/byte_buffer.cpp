/*
 * Borrows a Python object's memory on construction, lends it as a string_view, and releases it on
 * destruction, so no view may outlive its ByteBuffer.
 */
#include "python/byte_buffer.h"

#include <string>

namespace keyline_python {

namespace py = pybind11;

ByteBuffer::ByteBuffer(py::handle object) {
  if (PyUnicode_Check(object.ptr())) {
    throw py::type_error("lines must be a bytes-like object, not str: encode the text first");
  }
  if (!PyObject_CheckBuffer(object.ptr())) {
    throw py::type_error("lines must be a bytes-like object (bytes, bytearray, memoryview, mmap), not " +
                         std::string(Py_TYPE(object.ptr())->tp_name));
  }
  // PyBUF_SIMPLE accepts no strides, so memoryview(b"abcd")[::2] fails here. A throw from the
  // constructor skips the destructor, so nothing unacquired is released.
  if (PyObject_GetBuffer(object.ptr(), &buffer_, PyBUF_SIMPLE) != 0) {
    PyErr_Clear();
    throw py::value_error("lines must be one contiguous buffer; this " + std::string(Py_TYPE(object.ptr())->tp_name) +
                          " is not");
  }
}

ByteBuffer::~ByteBuffer() { PyBuffer_Release(&buffer_); }

std::string_view ByteBuffer::bytes() const noexcept {
  // `len` counts bytes, not items: four 2-byte array items give 8.
  return {static_cast<const char*>(buffer_.buf), static_cast<std::size_t>(buffer_.len)};
}

}  // namespace keyline_python
