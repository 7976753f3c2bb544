#pragma once
// A regular file's bytes mapped into memory, for the check that needs only to read them
// once: whether all the lines of a stretch pass. Reading them so costs no copy. A file cut
// short while it is mapped would kill the process with SIGBUS at the first page past its
// new end; a handler, installed with the first map, puts zeros there instead and marks
// the map as cut, and its user then reads the file the ordinary way, which sees where the
// file now ends. Lines to report are always read the ordinary way, so that no report can
// show those zeros.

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

 private:
  FileMap(char* mapping, std::size_t mapping_size, const char* start, std::size_t size, std::size_t record)
      : mapping_(mapping), mapping_size_(mapping_size), start_(start), size_(size), record_(record) {}

  char* mapping_;
  std::size_t mapping_size_;
  const char* start_;
  std::size_t size_;
  std::size_t record_;  // its entry in the handler's table
};

}  // namespace keyline_check
