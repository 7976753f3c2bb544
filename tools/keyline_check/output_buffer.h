#pragma once
// Output gathered in one large fixed buffer and written with write(2) when it fills, so
// that a line of output costs a few stores rather than a call into the C library.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace keyline_check {

class OutputBuffer {
 public:
  OutputBuffer(int fd, std::span<char> buffer) : fd_(fd), buffer_(buffer) {}

  // Room for a record's small pieces; a piece larger than this goes through put().
  static constexpr std::size_t small_piece = 64;

  void reserve(std::size_t bytes) {
    if (buffer_.size() - used_ < bytes) flush();
  }
  void put(char c) {
    reserve(1);
    buffer_[used_++] = c;
  }
  void put(std::string_view text) {
    if (text.size() > buffer_.size() - used_) {
      flush();
      if (text.size() > buffer_.size()) return write_through(text);
    }
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void put_number(std::uint64_t number);
  // A large piece, written after what is held without passing through the buffer.
  void put_directly(std::string_view text) {
    if (text.size() <= buffer_.size() - used_) return put(text);
    flush();
    write_through(text);
  }

  // A buffer given no file (fd -1) only gathers: its user keeps within room().
  std::size_t room() const { return buffer_.size() - used_; }
  bool gathers() const { return fd_ < 0; }
  std::string_view held() const { return {buffer_.data(), used_}; }
  void clear() { used_ = 0; }

  // Writes what is held; false once any write has failed (see error()). After a failure
  // nothing more is written and what is put is dropped.
  bool flush();
  int error() const { return error_; }
  bool failed() const { return error_ != 0; }

 private:
  void write_through(std::string_view text);

  int fd_;
  std::span<char> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace keyline_check
