#include "platform/boxes/posix_box_log.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/boxes/box_log_line.h"

namespace qn::platform {
namespace {

// The log descriptor is moved to this number or above, out of the way of
// the low numbers that the program's files take; where the limit of the
// process forbids it, it stays where it was opened.
constexpr int kLogDescriptorFloor = 100;

// The reason told for a failed open or write: the system's text, in the
// words of a pipe where the system speaks of devices or resources.
const char* reasonFor(int error, bool pipe) {
  if (pipe && error == ENXIO) return "no reader";
  if (pipe && (error == EAGAIN || error == EWOULDBLOCK)) return "the pipe is full";
  return std::strerror(error);
}

bool isStream(mode_t mode) {
  return S_ISFIFO(mode) || S_ISSOCK(mode);
}

// The process's file-size limit, when it has one.
std::optional<std::uint64_t> fileSizeLimit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

PosixBoxLog::PosixBoxLog(const char* name, int messages) : messages_(messages) {
  if (name == nullptr || *name == '\0') return;
  name_ = name;
  // O_NONBLOCK: the open of a FIFO does not wait for a reader; with none it
  // fails at once (ENXIO). O_NOCTTY: a terminal named here does not become
  // the process's controlling terminal.
  int fd;
  do {
    fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    const bool pipe = error == ENXIO && ::stat(name, &st) == 0 && S_ISFIFO(st.st_mode);
    tell(boxLogFailureParts(BoxLogStep::kOpen, name_, reasonFor(error, pipe), false));
    return;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    // A pipe keeps O_NONBLOCK, so that no write of it waits; a device is
    // written as usual, waiting for it; on a disk file the flag does nothing.
    if (S_ISREG(st.st_mode)) {
      sizeLimit_ = fileSizeLimit();
      end_ = static_cast<std::uint64_t>(st.st_size);
    } else if (!isStream(st.st_mode)) {
      ::fcntl(fd, F_SETFL, O_APPEND);
    }
  }
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kLogDescriptorFloor);
  if (moved >= 0) {
    ::close(fd);
    fd = moved;
  }
  fd_ = fd;
}

PosixBoxLog::~PosixBoxLog() {
  if (fd_ >= 0) ::close(fd_);
}

void PosixBoxLog::append(std::string_view line) {
  if (fd_ < 0 || line.empty()) return;
  if (sizeLimit_ && (end_ > *sizeLimit_ || line.size() > *sizeLimit_ - end_)) {
    stop(EFBIG, false);
    return;
  }
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t done = ::write(fd_, line.data() + written, line.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      stop(done < 0 ? errno : ENOSPC, written > 0);
      return;
    }
    written += static_cast<std::size_t>(done);
    end_ += static_cast<std::uint64_t>(done);
  }
}

void PosixBoxLog::stop(int error, bool cutShort) {
  struct stat st;
  const bool pipe = ::fstat(fd_, &st) == 0 && isStream(st.st_mode);
  tell(boxLogFailureParts(BoxLogStep::kWrite, name_, reasonFor(error, pipe), cutShort));
  ::close(fd_);
  fd_ = -1;
}

void PosixBoxLog::tell(const BoxLogFailureParts& message) const {
  // One write of the whole line where the system takes it so, from the
  // parts as they stand.
  std::array<struct iovec, std::tuple_size_v<BoxLogFailureParts> + 1> parts;
  std::size_t count = 0;
  std::size_t left = 1;
  for (const std::string_view part : message) {
    parts[count++] = {const_cast<char*>(part.data()), part.size()};
    left += part.size();
  }
  static constexpr char kLineEnd = '\n';
  parts[count++] = {const_cast<char*>(&kLineEnd), 1};
  std::size_t first = 0;
  while (left > 0) {
    const ssize_t done = ::writev(messages_, &parts[first], static_cast<int>(count - first));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    left -= static_cast<std::size_t>(done);
    // Past what was written: whole parts dropped, the one cut into shortened.
    auto written = static_cast<std::size_t>(done);
    while (first < count && written >= parts[first].iov_len) written -= parts[first++].iov_len;
    if (first < count) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + written;
      parts[first].iov_len -= written;
    }
  }
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

}  // namespace qn::platform
