#include "platform/posix/byte_range_locks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/posix/posix_platform.h"

namespace qn::platform {
namespace {

// Byte-range locks of the open file description where the system has them
// (they survive the close of a duplicate, as Win32 locks do), else of the
// process.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

using Range = ByteRangeLocks::Range;
using Outcome = ByteRangeLocks::Outcome;

constexpr std::uint64_t kLastSystemOffset = static_cast<std::uint64_t>(INT64_MAX);
static_assert(sizeof(off_t) == sizeof(std::int64_t));

// The part of a range that the system's locks can hold, the offsets up to
// INT64_MAX, as a lock's start and length (0: up to the last of them).
// Nothing for a range of no bytes or one wholly beyond them: that part is
// kept by the table alone, between the opens of this process.
struct SystemRange {
  off_t start;
  off_t length;
};

std::optional<SystemRange> systemRange(Range range) {
  if (range.length == 0 || range.offset > kLastSystemOffset) return std::nullopt;
  const std::uint64_t last = range.offset + (range.length - 1);
  const off_t start = static_cast<off_t>(range.offset);
  if (last >= kLastSystemOffset) return SystemRange{start, 0};
  return SystemRange{start, static_cast<off_t>(range.length)};
}

// One request of the system's byte-range locks (F_SETLK or F_GETLK, in their
// description form where there is one) of `type` over the range: the type
// it gives back (for a query the lock in the way, or F_UNLCK), or nothing
// with errno set.
std::optional<short> requestLock(int fd, int command, short type, SystemRange part) {
  struct flock range;
  std::memset(&range, 0, sizeof range);
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = part.start;
  range.l_len = part.length;
  int r;
  do {
    r = ::fcntl(fd, command, &range);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? std::optional<short>(range.l_type) : std::nullopt;
}

Outcome fromErrno() {
  return {win32ErrorFromErrno(errno), errno};
}

// The outcome of a lock request the system turned down: a lock in the way
// is a lock violation.
Outcome lockRefusal() {
  if (errno == EAGAIN || errno == EACCES) return {Win32Error::kLockViolation, errno};
  return fromErrno();
}

// The system's lock behind a range that the table found free.
Outcome lockInSystem(int fd, Range range) {
  const std::optional<SystemRange> part = systemRange(range);
  if (!part) return {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return fromErrno();
  if ((flags & O_ACCMODE) != O_RDONLY) {
    if (!requestLock(fd, kSetLock, F_WRLCK, *part)) return lockRefusal();
    return {};
  }
  // A read-only descriptor can take no write lock. Its shared lock keeps out
  // every exclusive one; then no other description may hold any lock on the
  // range. Two of them doing this at once may both find the other and both
  // give up, but never both keep the range.
  if (!requestLock(fd, kSetLock, F_RDLCK, *part)) return lockRefusal();
  const std::optional<short> other = requestLock(fd, kGetLock, F_WRLCK, *part);
  if (other == F_UNLCK) return {};
  const Outcome refused = other ? Outcome{Win32Error::kLockViolation, 0} : fromErrno();
  requestLock(fd, kSetLock, F_UNLCK, *part);
  return refused;
}

// Whether the range of no bytes at `offset` conflicts with `range`: the
// offset is in it, past its first byte.
bool within(std::uint64_t offset, Range range) {
  return range.offset < offset && offset - range.offset < range.length;
}

// Whether two ranges conflict, as Win32 judges them: two ranges of bytes
// when they overlap (compared by their last bytes, which never wrap), one of
// no bytes as `within` says, two of no bytes never.
bool conflict(Range a, Range b) {
  if (a.length == 0 || b.length == 0) {
    if (a.length == 0 && b.length == 0) return false;
    return a.length == 0 ? within(a.offset, b) : within(b.offset, a);
  }
  return a.offset <= b.offset + (b.length - 1) && b.offset <= a.offset + (a.length - 1);
}

}  // namespace

std::uint64_t ByteRangeLocks::descriptionOf(int fd) {
  return numbered(descriptionSlot(fd));
}

void ByteRangeLocks::share(int fd, int copy) {
  const std::uint64_t description = descriptionOf(fd);
  descriptionSlot(copy) = description;
}

void ByteRangeLocks::forgetHeld(std::uint64_t description) {
  if (std::find(descriptions_.begin(), descriptions_.end(), description) == descriptions_.end())
    held_.erase(description);
}

ByteRangeLocks::Held* ByteRangeLocks::held(int fd, Outcome& outcome) {
  const auto [at, made] = held_.try_emplace(descriptionOf(fd));
  if (made) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      outcome = fromErrno();
      held_.erase(at);
      return nullptr;
    }
    at->second.device = static_cast<std::uint64_t>(st.st_dev);
    at->second.inode = static_cast<std::uint64_t>(st.st_ino);
  }
  return &at->second;
}

bool ByteRangeLocks::conflictsHere(const Held& mine, Range range) const {
  for (const auto& [description, other] : held_) {
    if (other.device != mine.device || other.inode != mine.inode) continue;
    for (const Range& r : other.ranges)
      if (conflict(range, r)) return true;
  }
  return false;
}

Outcome ByteRangeLocks::lock(int fd, Range range) {
  // The last byte may be the last offset there is, but no range wraps.
  if (range.length != 0 && range.length - 1 > UINT64_MAX - range.offset)
    return {Win32Error::kInvalidParameter, 0};
  Outcome outcome;
  Held* mine = held(fd, outcome);
  if (mine == nullptr) return outcome;
  // No lock conflicts with another of this process, not even one through
  // the same description, whose locks the system would merge instead.
  if (conflictsHere(*mine, range)) return {Win32Error::kLockViolation, 0};
  mine->ranges.reserve(mine->ranges.size() + 1);
  outcome = lockInSystem(fd, range);
  if (outcome.error == Win32Error::kSuccess) mine->ranges.push_back(range);
  return outcome;
}

Outcome ByteRangeLocks::unlock(int fd, Range range) {
  if (range.length != 0 && range.length - 1 > UINT64_MAX - range.offset)
    return {Win32Error::kInvalidParameter, 0};
  // Only a range locked through this description, exactly as it was. A
  // range of no bytes is only recorded (a POSIX length of 0 would mean "to
  // the end of all files").
  const auto found = held_.find(descriptionOf(fd));
  if (found == held_.end()) return {Win32Error::kNotLocked, 0};
  std::vector<Range>& ranges = found->second.ranges;
  const auto at = std::find_if(ranges.begin(), ranges.end(), [&](const Range& r) {
    return r.offset == range.offset && r.length == range.length;
  });
  if (at == ranges.end()) return {Win32Error::kNotLocked, 0};
  const std::optional<SystemRange> part = systemRange(range);
  if (part && !requestLock(fd, kSetLock, F_UNLCK, *part)) return fromErrno();
  ranges.erase(at);
  return {};
}

}  // namespace qn::platform
