#pragma once
// The program's own files on disk (cache files, settings, store files, served assets) are outside
// input like any other: a FIFO, a device or a directory in a file's place, or a file too large
// for memory, is refused at once instead of blocking the caller or exhausting memory.
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace pravik::local_file {

enum class Links { follow, refuse };

// A regular file open for reading; closed with the object.
class RegularFile {
 public:
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  int descriptor() const { return fd_; }
  // The file's status when it was opened (its size, device and inode).
  const struct stat& status() const { return status_; }

  // The whole content, or "is larger than {max} bytes" when the file holds (or has grown to)
  // more, or "cannot be read: {why}".
  Result<std::string> read_all(std::size_t max_bytes) const;

 private:
  friend Result<std::optional<RegularFile>> open_regular(const std::filesystem::path& path,
                                                         Links links);
  RegularFile(int fd, const struct stat& status) : fd_(fd), status_(status) {}

  int fd_ = -1;
  struct stat status_ {};
};

// Opens the file at `path` for reading, never waiting: anything but a regular file is refused
// before it is opened, and the open itself cannot block, so a FIFO or device swapped in meanwhile
// is refused too. None when nothing is at the path. With Links::refuse a symbolic link as the
// last component is refused. Errors are phrases that follow the file's name:
// "is not a regular file", "cannot be read: {why}".
Result<std::optional<RegularFile>> open_regular(const std::filesystem::path& path,
                                                Links links = Links::follow);

// open_regular, then read_all.
Result<std::optional<std::string>> read_regular(const std::filesystem::path& path,
                                                std::size_t max_bytes);

// Whether two statuses name one file (device and inode), whatever names led to them.
bool same_file(const struct stat& a, const struct stat& b);

// A write fills its temporary and renames it at once; one untouched for this long belongs to a
// write that was killed, whichever process made it.
inline constexpr std::chrono::seconds stale_temporary_age{60};

// Removes the regular files in `dir` (and below it when `recursive`) whose name `is_temporary`
// accepts and that have not been modified for stale_temporary_age. Links are neither followed
// nor removed; errors are ignored, as a leftover only costs space. Gives how many were removed.
std::size_t remove_stale_temporaries(
    const std::filesystem::path& dir, bool recursive,
    const std::function<bool(std::string_view name)>& is_temporary);

}  // namespace pravik::local_file
