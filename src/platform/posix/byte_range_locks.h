// The byte-range locks of the POSIX platform, kept as Win32 keeps them: for
// each open (the handle and its duplicates), exclusive whatever the handle's
// access, refused where they conflict with one locked through any open, this
// one too, and unlocked only exactly as they were locked.
//
// How: the system's open-file-description locks (F_OFD_SETLK), which the
// close of a duplicate does not drop, carry the locks between opens and
// processes, and the table keeps the ranges of each description, which the
// system does not refuse or check (it merges a description's own overlapping
// locks and unlocks what was never locked), together with the file it is of.
// A handle that may write takes a write lock. A read-only handle cannot take
// one, and a second, writable descriptor of the file cannot be had for a
// read-only file; so it takes a read lock, which keeps out every write lock,
// and then asks the system (F_OFD_GETLK, allowed on a read-only descriptor)
// whether any other description holds a lock on the range, giving its own up
// if so. Two read-only opens that lock the same range at the same moment may
// then both be refused, never both granted. Where the system has no
// description locks, process locks stand in, which a close of any descriptor
// of the file drops and which do not tell this process's opens apart.
//
// What the system's locks cannot hold is judged between the opens of this
// process only, from the table: the offsets beyond INT64_MAX, and ranges of
// no bytes. A range of no bytes at an offset conflicts, as in Win32, with a
// range that holds that offset but does not begin there; two of them never
// conflict, so one at offset 0 never does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace qn::platform {

class ByteRangeLocks {
 public:
  struct Range {
    std::uint64_t offset;
    std::uint64_t length;
  };
  // How a lock or an unlock ended: kSuccess, or the Win32 error and the
  // errno behind it (0 when the table refused it itself).
  struct Outcome {
    std::uint32_t error = Win32Error::kSuccess;
    int cause = 0;
  };

  // LockFile and UnlockFile through the descriptor `fd`. A range may reach
  // the last offset of 64 bits, but not wrap past it (kInvalidParameter).
  Outcome lock(int fd, Range range);
  Outcome unlock(int fd, Range range);

  // The duplicate `copy` of `fd` shares its description, and so its locks.
  void share(int fd, int copy);
  // The same when the table already holds both descriptors, as it does
  // for the usual duplicate; false, with nothing done, when it would have
  // to grow.
  bool shareKnown(int fd, int copy) {
    const auto at = static_cast<std::size_t>(fd);
    const auto to = static_cast<std::size_t>(copy);
    if (fd < 0 || copy < 0 || at >= descriptions_.size() || to >= descriptions_.size())
      return false;
    descriptions_[to] = numbered(descriptions_[at]);
    return true;
  }
  // Forgets the description of `fd`, which closes or is new, and its ranges
  // when no other descriptor has it, as the system drops its locks then.
  // Every open and close asks this; what is done beside the caller is the
  // usual case of a descriptor with no ranges held anywhere.
  void forget(int fd) {
    const auto at = static_cast<std::size_t>(fd);
    if (fd < 0 || at >= descriptions_.size()) return;
    const std::uint64_t description = std::exchange(descriptions_[at], 0);
    if (description != 0 && !held_.empty()) forgetHeld(description);
  }

 private:
  // The ranges locked through one description, and the file they are of
  // (its device and inode), known from the first lock or unlock.
  struct Held {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::vector<Range> ranges;
  };

  // Drops what is held through `description` when no descriptor has it any
  // longer.
  void forgetHeld(std::uint64_t description);
  // The number of the description behind `fd`, given at its first need (a
  // duplicate, a lock) and shared by its duplicates.
  std::uint64_t descriptionOf(int fd);
  // The number in `slot`, a place in the table of descriptions: a new one
  // when it has none yet.
  std::uint64_t numbered(std::uint64_t& slot) {
    if (slot == 0) slot = ++lastDescription_;
    return slot;
  }
  // The place of `fd` in the table of descriptions (0 in it: none yet),
  // which grows to hold it. Beside its callers: every duplicate asks for
  // two.
  std::uint64_t& descriptionSlot(int fd) {
    const auto at = static_cast<std::size_t>(fd);
    if (at >= descriptions_.size()) descriptions_.resize(at + 1, 0);
    return descriptions_[at];
  }
  // What is held through the description of `fd`; nothing, with the
  // outcome of the failed look at the file, when the file cannot be told.
  Held* held(int fd, Outcome& outcome);
  // Whether `range` conflicts with a range held through any description of
  // the file of `mine` in this process.
  bool conflictsHere(const Held& mine, Range range) const;

  // By descriptor, the number of its description (0: none yet); a
  // duplicate has its original's. Numbers count up from 1, so that a
  // descriptor that closes and comes back is a new description.
  std::vector<std::uint64_t> descriptions_;
  std::uint64_t lastDescription_ = 0;
  // What is held, by description, made at the first lock or unlock.
  std::unordered_map<std::uint64_t, Held> held_;
};

}  // namespace qn::platform
