#pragma once
// Where the block ring's stretches of input come from: a pipe, read block after block;
// the ranges of a regular file, each read with pread on its own; or the same ranges seen
// in a map of the file, with no copy. The ring takes stretch after stretch from a source
// the same way whatever it is.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

#include "tools/keyline_check/input/block_reader.h"
#include "tools/keyline_check/input/file_map.h"
#include "tools/keyline_check/input/range_reader.h"

namespace keyline_check {

class Source {
 public:
  // Stretch `sequence`, into `stretch` (whose block may point into itself), read into
  // `buffer` (block_size bytes) where it must be read, which stays the caller's until its
  // lines are checked. Stretches are taken in order, by any thread; a source that must
  // read them in order sees to it.
  virtual void take(std::uint64_t sequence, std::span<char> buffer, Stretch& stretch) = 0;
  // Whether every stretch taken so far is still what the input holds.
  virtual bool sound() const { return true; }
  // How many stretches there are, where that is known before they are read.
  virtual std::uint64_t count() const { return UINT64_MAX; }
  // The stretches up to the file offset `end` are checked and written: what holds them
  // may go.
  virtual void written_up_to(std::uint64_t) {}

 protected:
  ~Source() = default;
};

// A pipe's blocks, each read by the thread that takes it, one after another: a block's
// unfinished last line is carried into the next buffer. With `pause_after`, the source
// gives no block once the reader has read that many bytes, until go_on().
class PipeSource final : public Source {
 public:
  PipeSource(BlockReader& reader, std::uint64_t bytes_before, std::size_t block_bytes, std::uint64_t pause_after = 0)
      : reader_(reader), bytes_before_(bytes_before), block_bytes_(block_bytes), pause_after_(pause_after) {}
  void take(std::uint64_t sequence, std::span<char> buffer, Stretch& stretch) override;
  // Gives the rest of the input, from sequence 0 again.
  void go_on() {
    pause_after_ = 0;
    next_ = 0;
  }

 private:
  BlockReader& reader_;
  std::uint64_t bytes_before_;
  std::size_t block_bytes_;
  std::uint64_t pause_after_;
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ = 0;
};

// The ranges of a regular file, read with pread.
class RangeSource final : public Source {
 public:
  explicit RangeSource(const Ranges& ranges) : ranges_(ranges) {}
  void take(std::uint64_t sequence, std::span<char> buffer, Stretch& stretch) override;
  std::uint64_t count() const override { return ranges_.count(); }

 private:
  Ranges ranges_;
};

// The ranges of a regular file, seen in a map of it; unsound once the file was cut short
// under the map, whose pages past its new end then read as zeros. The pages of what is
// written leave `let_go` bytes at a time (see FileMap::let_go).
class MappedSource final : public Source {
 public:
  MappedSource(const Ranges& ranges, FileMap& map, std::size_t let_go) : ranges_(ranges), map_(map), let_go_(let_go) {}
  void take(std::uint64_t sequence, std::span<char> buffer, Stretch& stretch) override;
  bool sound() const override { return !map_.was_cut(); }
  std::uint64_t count() const override { return ranges_.count(); }
  void written_up_to(std::uint64_t end) override;

 private:
  Ranges ranges_;
  FileMap& map_;
  std::size_t let_go_;
};

}  // namespace keyline_check
