#pragma once
// Ages a file for tests of what the program does with files left long ago.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace pravik::test {

// Sets the modification time of the entry itself (a link too) `age` in the past; false on failure.
inline bool make_old(const std::filesystem::path& path, std::chrono::seconds age) {
  struct timespec times[2];
  if (::clock_gettime(CLOCK_REALTIME, &times[0]) != 0) return false;
  times[0].tv_sec -= age.count();
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace pravik::test
