#pragma once
// A regular file's bytes mapped into memory, so that its lines are checked with no copy.
// A file cut short while it is mapped would kill the process with SIGBUS at the first
// page past its new end; a handler, installed with the first map, marks the map as cut
// and puts zeros there instead. Its user looks at the mark after each run of lines it
// checked, before their reports can be written: a run checked after the cut is taken
// back, and the file read on the ordinary way, which sees where the file now ends. So no
// report ever shows those zeros.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keyline_check {

class FileMap {
 public:
  // Bytes [offset, offset + size) of the file; empty where they cannot be mapped (or
  // maps are not wanted here).
  static std::optional<FileMap> of(int fd, std::uint64_t offset, std::uint64_t size);
  FileMap(FileMap&& other) noexcept;
  FileMap& operator=(FileMap&&) = delete;
  FileMap(const FileMap&) = delete;
  ~FileMap();

  std::string_view bytes() const { return {start_, size_}; }
  // Whether a page past the file's end was read: what was read from the map since it was
  // made may then be zeros.
  bool was_cut() const;
  // The bytes before `done` (of bytes()) are checked: their pages leave the process's
  // memory, `at_once` bytes at a time at the least, so that what it holds stays bounded
  // however large the file. Each letting go makes every thread of the process that ran
  // drop what it knew of the pages (on a virtual machine, a costly round of interrupts):
  // with many threads, it waits for a good many. Read again, the pages would come back
  // from the page cache.
  void let_go(std::size_t done, std::size_t at_once);

 private:
  FileMap(char* mapping, std::size_t mapping_size, const char* start, std::size_t size, std::size_t record)
      : mapping_(mapping), mapping_size_(mapping_size), start_(start), size_(size), record_(record) {}

  char* mapping_;
  std::size_t mapping_size_;
  const char* start_;
  std::size_t size_;
  std::size_t record_;      // its entry in the handler's table
  std::size_t let_go_ = 0;  // bytes of the mapping whose pages have left
};

}  // namespace keyline_check
