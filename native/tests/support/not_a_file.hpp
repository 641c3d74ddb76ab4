#pragma once
// What a test puts where a reader expects one of the program's small files: a FIFO without a
// writer, a device, a directory, or a file larger than the reader's limit. Readers must refuse
// each at once. Should a reader wait on the FIFO anyway, the FIFO is fed `fed` after a grace
// period, so that the test fails on what was read instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace pravik::test {

enum class NotAFileKind { fifo, device, directory, oversized };

struct NotAFileCase {
  NotAFileKind kind;
  const char* name;
};

inline constexpr NotAFileCase not_a_file_cases[] = {
    {NotAFileKind::fifo, "a FIFO without a writer"},
    {NotAFileKind::device, "a device (a link to /dev/null)"},
    {NotAFileKind::directory, "a directory"},
    {NotAFileKind::oversized, "a file one byte over the limit"},
};

class NotAFile {
 public:
  // `fed` is also the start of the oversized file, which the rest of the limit pads with zeros.
  NotAFile(NotAFileKind kind, std::filesystem::path path, std::uintmax_t limit, std::string fed)
      : path_(std::move(path)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_.parent_path());
    switch (kind) {
      case NotAFileKind::fifo:
        if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        feeder_ = std::thread([this, fed = std::move(fed)] { feed_when_stuck(fed); });
        break;
      case NotAFileKind::device:
        std::filesystem::create_symlink("/dev/null", path_);
        break;
      case NotAFileKind::directory:
        std::filesystem::create_directory(path_);
        break;
      case NotAFileKind::oversized:
        std::ofstream(path_, std::ios::binary) << fed;
        std::filesystem::resize_file(path_, limit + 1);
        break;
    }
  }
  ~NotAFile() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    if (feeder_.joinable()) feeder_.join();
    std::error_code ignored;  // the test's folder goes anyway
    std::filesystem::remove_all(path_, ignored);
  }
  NotAFile(const NotAFile&) = delete;
  NotAFile& operator=(const NotAFile&) = delete;

 private:
  void feed_when_stuck(const std::string& fed) {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(2), [this] { return done_; })) return;
    // Opening for writing without waiting succeeds only while a reader holds the FIFO open.
    while (!done_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        (void)!::write(fd, fed.data(), fed.size());
        ::close(fd);
        return;
      }
      wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
    }
  }

  std::filesystem::path path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread feeder_;  // last: started once the rest exists
};

}  // namespace pravik::test
