#pragma once
// Output gathered in one large fixed buffer and written with write(2) when it fills, so
// that a line of output costs a few stores rather than a call into the C library. A
// buffer given no file (fd -1) gathers: when it fills, its Overflow decides what happens
// (a block's reports wait for their turn and are then written straight on).
//
// A stop asked by a signal (see stop_signals.h) fails a buffer that writes to a file, so
// that the run stops as at any write error; but what the file gets ends with a whole
// record, every record (a report, a message) being one line: the record that was being
// written when the stop came is finished from what is held, and nothing after it is
// written.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "tools/keyline_check/signals/stop_signals.h"

namespace keyline_check {

// The decimal digits of a number at `to`, which has room for 20; where they end.
char* put_decimal(char* to, std::uint64_t number);

class OutputBuffer {
 public:
  class Overflow {
   public:
    // Called when a gathering buffer is full: must make room, by taking what it holds
    // and clearing it, or by failing it (fail).
    virtual void make_room(OutputBuffer& full) = 0;

   protected:
    ~Overflow() = default;
  };

  OutputBuffer(int fd, std::span<char> buffer, Overflow* overflow = nullptr)
      : fd_(fd), buffer_(buffer), overflow_(overflow) {}

  // Room for a record's small pieces; a piece larger than this goes through put().
  static constexpr std::size_t small_piece = 64;
  // The most one claim may ask for.
  std::size_t capacity() const { return buffer_.size(); }

  void reserve(std::size_t bytes) {
    if (buffer_.size() - used_ < bytes) flush();
  }
  // Room for `bytes` (at most capacity()) to be written at the pointer given; commit()
  // then says where the writing ended.
  char* claim(std::size_t bytes) {
    reserve(bytes);
    return buffer_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

  void put(char c) {
    reserve(1);
    buffer_[used_++] = c;
  }
  void put(std::string_view text) {
    if (text.size() > buffer_.size() - used_) {
      flush();
      if (text.size() > buffer_.size() - used_) return put_in_pieces(text);
    }
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void put_number(std::uint64_t number) { commit(put_decimal(claim(20), number)); }
  // A large piece (another buffer's), written after what is held without being copied.
  void put_directly(std::string_view text) {
    if (fd_ < 0 || text.size() < buffer_.size() / 8) return put(text);
    flush();
    write_through(text);
  }

  std::string_view held() const { return {buffer_.data(), used_}; }
  void clear() { used_ = 0; }
  // Drops what was put after the first `size` bytes held.
  void take_back(std::size_t size) {
    if (size < used_) used_ = size;
  }
  // Gathers again, into an empty buffer, with no error.
  void gather() {
    fd_ = -1;
    used_ = 0;
    error_ = 0;
  }

  // Writes what is held (or, gathering, lets the Overflow make room); false once any write
  // has failed (see error()), or a stop has been asked. After a failure nothing more is
  // written and what is put is dropped.
  bool flush();
  void fail(int error_number) {
    if (error_ == 0) error_ = error_number;
    used_ = 0;
  }
  // EINTR once a stop has ended the writing.
  int error() const { return error_; }
  bool failed() const { return error_ != 0 || (fd_ >= 0 && stop_signal() != 0); }

 private:
  // Where the bytes written so far end: after a newline, inside a record, or inside a line
  // that is drawn over in place (one that starts with '\r', the progress line), which a
  // stop may leave as it is.
  enum class WrittenEnd { line_end, record, redrawn_line };

  void write_through(std::string_view text);
  std::string_view rest_of_record(std::string_view text) const;
  void note_written(std::string_view bytes);
  void put_in_pieces(std::string_view text);

  int fd_;
  std::span<char> buffer_;
  Overflow* overflow_;
  std::size_t used_ = 0;
  int error_ = 0;
  WrittenEnd written_end_ = WrittenEnd::line_end;
};

}  // namespace keyline_check
