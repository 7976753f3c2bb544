#pragma once
// The bytes of a bytes-like object (bytes, bytearray, memoryview, mmap, array), held for
// as long as this object lives.

#include <pybind11/pybind11.h>

#include <string_view>

namespace keyline_python {

// Holding the buffer keeps its owner from resizing or closing it (they raise BufferError
// meanwhile), so the bytes can be read with the GIL released. Destroy it with the GIL held.
class ByteBuffer {
 public:
  // Raises TypeError for a str or an object without the buffer protocol, ValueError for a
  // buffer that is not contiguous.
  explicit ByteBuffer(pybind11::handle object);
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  std::string_view bytes() const noexcept;

 private:
  Py_buffer buffer_{};
};

}  // namespace keyline_python
