/*
 * Keeps a fixed table of slots, whose index is the handle a caller holds, and carries out file
 * work through one Platform object. Opening goes from the copied name through openOs and fileKind
 * to takeSlot, and closeSlot undoes that. Operations such as read, write and seek clear the
 * last-error code, find the slot with slotOf, then call the platform and map its error if it
 * fails. The mode word stored in a slot steers later calls: it picks text or binary handling, the
 * move to the end before an append, and whether the OS handle may be closed. The mode word and the
 * slot's bit in taken_ must change together, because slotOf trusts the first and freeSlot the
 * second.
 */
#include "files/file_layer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/copy_few.h"
#include "platform/ascii.h"

namespace qn::files {
namespace {

using platform::Disposition;
using platform::MoveMethod;
using platform::OsHandle;

// The mode word of a slot.
constexpr std::uint32_t kAccessBits = 0x0003;
constexpr std::uint32_t kShareBits = 0x0070;
// Set when a text read meets Ctrl-Z; until seek or a change to binary mode clears it, text reads
// give 0 bytes without asking the platform.
constexpr std::uint32_t kEndOfData = 0x0200;
// Comes only from an inherited block; open and make never set it.
constexpr std::uint32_t kAppend = 0x0800;
constexpr std::uint32_t kDevice = 0x2000;
constexpr std::uint32_t kText = 0x4000;
// Besides naming the mode, this bit keeps the word of a taken slot from being 0: a disk file
// opened with ModeRead and ShareCompatible has no other bit set, and 0 means a free slot.
constexpr std::uint32_t kBinary = 0x8000;
// Closing a slot with this mark frees the slot but leaves the OS handle open.
constexpr std::uint32_t kKeepOsHandle = 0x10000;
// A pipe or FIFO: the layer's own mark, for isDiskFile.
constexpr std::uint32_t kPipe = 0x20000;

// Flag bytes of an inherited descriptor block.
constexpr std::uint8_t kInheritedAppend = 0x20;
constexpr std::uint8_t kInheritedDevice = 0x40;
constexpr std::uint8_t kInheritedText = 0x80;

constexpr std::uint8_t kCtrlZ = 26;
constexpr std::uint32_t kZeroPiece = 128;

// OS access for the access value of an open mode (3 is refused before).
std::uint32_t osAccess(std::uint32_t access) {
  switch (access) {
    case ModeRead:
      return platform::kAccessRead;
    case ModeWrite:
      return platform::kAccessWrite;
    default:
      return platform::kAccessRead | platform::kAccessWrite;
  }
}

// OS sharing for the sharing value (bits 4 to 6) of an open mode.
std::uint32_t osShare(std::uint32_t share) {
  switch (share) {
    case ShareExclusive:
      return 0;
    case ShareDenyWrite:
      return platform::kShareRead;
    case ShareDenyRead:
      return platform::kShareWrite;
    // ShareCompatible and ShareDenyNone end here, and so do the unnamed values 0x50 to 0x70: the
    // file is shared for both reading and writing.
    default:
      return platform::kShareRead | platform::kShareWrite;
  }
}

// Whether a full path begins with a drive, "X:".
bool hasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && platform::upperAscii(path[0]) >= 'A' &&
         platform::upperAscii(path[0]) <= 'Z';
}

}  // namespace

FileLayer::FileLayer(platform::Platform& platform) : platform_(platform) {
  // The minimum is taken before the cast, so an answer above 50 can't lead to an index past the
  // end of slots_.
  capacity_ = static_cast<int>(
      std::min<std::uint32_t>(kSlotStorage, platform_.setHandleCount(kSlotStorage)));
  // A well-formed block with a count of 0 also settles the table: the standard streams are then
  // not set up and every slot starts free.
  if (takeInherited(platform_.inheritedBlock())) return;
  // A windowed program keeps its standard slots whether or not the streams
  // exist, as devices whose OS handles are never closed.
  const platform::StdStream streams[] = {platform::StdStream::kInput, platform::StdStream::kOutput,
                                         platform::StdStream::kError};
  const std::uint32_t access[] = {ModeRead, ModeWrite, ModeWrite};
  for (int i = 0; i < 3 && i < capacity_; ++i) {
    // ModeRead is 0, but kBinary keeps the word of slot 0 from looking free.
    takeSlot(i, access[i] | kBinary | kDevice | kKeepOsHandle, platform_.getStdHandle(streams[i]));
  }
}

FileLayer::~FileLayer() {
  // Results of closeHandle are ignored here, since nobody is left to ask for the code.
  for (Slot& slot : slots_)
    if (slot.mode != 0 && (slot.mode & kKeepOsHandle) == 0) platform_.closeHandle(slot.os);
}

bool FileLayer::takeInherited(std::span<const std::uint8_t> block) {
  if (block.size() < 4) return false;
  const std::uint32_t count = std::uint32_t{block[0]} | (std::uint32_t{block[1]} << 8) |
                              (std::uint32_t{block[2]} << 16) | (std::uint32_t{block[3]} << 24);
  // The size is worked out in 64 bits so that a huge count can't wrap round to a matching length.
  // With 8-byte handles, 3 entries need 4 + 3 * 9 = 31 bytes.
  constexpr std::uint64_t kEntry = 1 + sizeof(OsHandle);
  if (block.size() != 4 + std::uint64_t{count} * kEntry) return false;
  const std::size_t flagsAt = 4;
  // The handles follow all the flag bytes, so the offset uses the full count and not the number
  // taken: with 3 entries the flags are bytes 4 to 6 and the handles start at byte 7.
  const std::size_t handlesAt = flagsAt + count;
  const std::size_t taken = std::min<std::size_t>(count, static_cast<std::size_t>(capacity_));
  for (std::size_t i = 0; i < taken; ++i) {
    const std::uint8_t flag = block[flagsAt + i];
    std::uint64_t raw = 0;
    // Handles are put together byte by byte because they may start at an unaligned offset such as
    // 7, and because the block is little-endian whatever the host is.
    for (std::size_t b = 0; b < sizeof(OsHandle); ++b)
      raw |= std::uint64_t{block[handlesAt + i * sizeof(OsHandle) + b]} << (8 * b);
    OsHandle os;
    if constexpr (sizeof(OsHandle) == sizeof(std::uint64_t)) {
      os = static_cast<OsHandle>(raw);
    } else {
      os = static_cast<OsHandle>(static_cast<std::uint32_t>(raw));
    }
    // Exactly one of kText and kBinary is set, so the mode word is not 0, as takeSlot needs. The
    // platform is not asked for the file type here; the flag byte alone decides whether the slot
    // is a device.
    std::uint32_t mode = (flag & kInheritedText) != 0 ? kText : kBinary;
    if ((flag & kInheritedAppend) != 0) mode |= kAppend;
    if ((flag & kInheritedDevice) != 0) mode |= kDevice;
    takeSlot(static_cast<int>(i), mode, os);
  }
  return true;
}

// Beside its callers: every call by name makes one.
inline bool FileLayer::copyName(std::string_view name, NameBuffer& out) {
  // A short name, the usual one, fits whatever it holds: it is copied as it
  // is, and a NUL byte in it ends the copy as the system reads it.
  if (name.size() <= core::kFewChars) {
    core::copyFew(name, out.data());
    out[name.size()] = '\0';
    return true;
  }
  return copyLongName(name, out);
}

bool FileLayer::copyLongName(std::string_view name, NameBuffer& out) {
  // The name is cut before it is measured, so 2000 bytes with a NUL at index 5 pass as a name of 5
  // bytes.
  const std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  if (name.size() > kMaxName) {
    lastError_ = Code::kNotFound;
    return false;
  }
  std::memcpy(out.data(), name.data(), name.size());
  out[name.size()] = '\0';
  return true;
}

int FileLayer::freeSlot() const {
  // The mask leaves only bits below the capacity. With slots 0 to 2 taken, the lowest set bit of
  // the result is bit 3, and so slot 3 is given. The shift is defined because the capacity is
  // below 64; a result of 0 is handled apart, as countr_zero would answer 64.
  const std::uint64_t free = ~taken_ & ((std::uint64_t{1} << capacity_) - 1);
  return free == 0 ? -1 : std::countr_zero(free);
}

void FileLayer::takeSlot(int slot, std::uint32_t mode, OsHandle os) {
  // The caller passes a slot that is free, as freeSlot gives it; an OS handle already stored there
  // would be overwritten without being closed.
  slots_[slot].mode = mode;
  slots_[slot].os = os;
  taken_ |= std::uint64_t{1} << slot;
}

FileLayer::Slot* FileLayer::slotOf(Handle handle) {
  // A negative handle is a large unsigned one: one test for both ends.
  if (static_cast<unsigned>(handle) >= static_cast<unsigned>(capacity_) ||
      slots_[handle].mode == 0) {
    // No platform call has failed here, so the Win32 number is mapped directly instead of going
    // through failFromOs.
    lastError_ = mapOsError(platform::Win32Error::kInvalidHandle);
    return nullptr;
  }
  return &slots_[handle];
}

void FileLayer::failFromOs() {
  // Call this straight after the platform call that failed, since a further platform call may
  // replace the error it reads.
  lastError_ = mapOsError(platform_.lastError());
}

OsHandle FileLayer::openOs(const char* path, std::uint32_t access, std::uint32_t share,
                           platform::Disposition disposition, std::uint32_t attributes,
                           std::uint32_t openFailedAs) {
  const OsHandle os = platform_.createFile(path, access, share, disposition, attributes, true);
  if (os == platform::kInvalidHandle) {
    std::uint32_t error = platform_.lastError();
    // ERROR_OPEN_FAILED, which open counts as "not found" and create as
    // "exists".
    if (error == platform::Win32Error::kOpenFailed) error = openFailedAs;
    // The code is set only on failure; on success it stays as the caller cleared it.
    lastError_ = mapOsError(error);
  }
  return os;
}

inline std::uint32_t FileLayer::fileKind(OsHandle os) {
  switch (platform_.getFileType(os)) {
    case platform::FileType::kDisk:
      return 0;
    case platform::FileType::kChar:
      return kDevice;
    case platform::FileType::kPipe:
      return kPipe;
    case platform::FileType::kUnknown:
      break;
  }
  return unknownKind(os);
}

std::uint32_t FileLayer::unknownKind(OsHandle os) {
  // A type the system has no name for is no device: the file is taken as a
  // disk file. A query that failed is a failure of the system, reported
  // with its error rather than taken for an answer.
  const std::uint32_t error = platform_.lastError();
  // The error is read before the handle is closed, because the close could change it.
  if (error == platform::Win32Error::kSuccess) return 0;
  platform_.closeHandle(os);
  lastError_ = mapOsError(error);
  return kNotTaken;
}

Handle FileLayer::open(std::string_view name, std::uint16_t mode) {
  lastError_ = Code::kNone;
  const std::uint32_t access = mode & kAccessBits;
  // Refused before the name is looked at, so access value 3 gives kInvalid even with a name that
  // is too long.
  if (access == 3) {
    lastError_ = Code::kInvalid;
    return kNoHandle;
  }
  NameBuffer path;
  if (!copyName(name, path)) return kNoHandle;
  std::uint32_t attributes = platform_.getFileAttributes(path.data());
  // A failed attribute query does not end the open. The attributes count as 0, and openOs finds
  // out and reports what is wrong with the name.
  if (attributes == platform::kInvalidAttributes) attributes = 0;
  const OsHandle os =
      openOs(path.data(), osAccess(access), osShare(mode & kShareBits), Disposition::kOpenExisting,
             attributes, platform::Win32Error::kFileNotFound);
  if (os == platform::kInvalidHandle) return kNoHandle;
  const std::uint32_t kind = fileKind(os);
  // This test must come before kind is joined into the mode word, because kNotTaken has all bits
  // set.
  if (kind == kNotTaken) return kNoHandle;
  // The slot is looked for only after the OS open, so with a full table a missing file still
  // reports its own error and not the lack of slots.
  const int slot = freeSlot();
  if (slot < 0) {
    platform_.closeHandle(os);
    lastError_ = mapOsError(platform::Win32Error::kTooManyOpenFiles);
    return kNoHandle;
  }
  // For a disk file opened with mode 0x42 the word is 0x8042; for a character device it is 0xA042.
  takeSlot(slot, access | (mode & kShareBits) | kBinary | kind, os);
  return slot;
}

Handle FileLayer::create(std::string_view name, std::uint16_t attribute) {
  return make(name, attribute, Disposition::kCreateAlways);
}

Handle FileLayer::createThroughLink(std::string_view name, std::uint16_t attribute) {
  return make(name, attribute, Disposition::kCreateAlwaysThroughLink);
}

Handle FileLayer::createNew(std::string_view name, std::uint16_t attribute) {
  return make(name, attribute, Disposition::kCreateNew);
}

Handle FileLayer::make(std::string_view name, std::uint16_t attribute,
                       platform::Disposition disposition) {
  lastError_ = Code::kNone;
  NameBuffer path;
  if (!copyName(name, path)) return kNoHandle;
  // The slot comes first, so that a create without one touches no file.
  const int slot = freeSlot();
  if (slot < 0) {
    lastError_ = mapOsError(platform::Win32Error::kTooManyOpenFiles);
    return kNoHandle;
  }
  // Only bit 0 of the attribute counts, so 3 gives a read-only file just as 1 does.
  const std::uint32_t attributes =
      (attribute & AttrReadOnly) != 0 ? platform::kAttrReadOnly : platform::kAttrNormal;
  const OsHandle os = openOs(path.data(), platform::kAccessRead | platform::kAccessWrite,
                             platform::kShareRead | platform::kShareWrite, disposition, attributes,
                             platform::Win32Error::kFileExists);
  if (os == platform::kInvalidHandle) return kNoHandle;
  const std::uint32_t kind = fileKind(os);
  // Only the OS handle has been closed at this point; the file that was made or truncated stays on
  // the disk.
  if (kind == kNotTaken) return kNoHandle;
  // The slot found above is still free, since nothing in between takes one.
  takeSlot(slot, ModeReadWrite | kBinary | kind, os);
  return slot;
}

bool FileLayer::isDiskFile(Handle handle) const {
  // The table is read directly and not through slotOf, which would set the last-error code for a
  // bad handle.
  if (handle < 0 || handle >= capacity_) return false;
  const std::uint32_t mode = slots_[handle].mode;
  return mode != 0 && (mode & (kDevice | kPipe)) == 0;
}

bool FileLayer::isStream(Handle handle) const {
  if (handle < 0 || handle >= capacity_) return false;
  // A free slot has the mode word 0, so it gives false without a test of its own.
  return (slots_[handle].mode & (kDevice | kPipe)) != 0;
}

bool FileLayer::closeFailureKeeps() {
  const std::uint32_t error = platform_.lastError();
  lastError_ = mapOsError(error);
  // A handle the system did not know stays in its slot. After any other
  // failure the handle is gone all the same (POSIX frees a descriptor
  // whatever its close reports), and so the slot is freed: no later open
  // that is given the same number finds it held twice.
  return error == platform::Win32Error::kInvalidHandle;
}

void FileLayer::closeSlot(int index) {
  Slot& slot = slots_[index];
  // The order of the conditions matters. A kept OS handle skips the close, a close that succeeds
  // goes on to free the slot, and only a failed one reaches closeFailureKeeps, which sets the code
  // and decides whether the slot stays taken.
  if ((slot.mode & kKeepOsHandle) == 0 && !platform_.closeHandle(slot.os) && closeFailureKeeps())
    return;
  slot.mode = 0;
  slot.os = platform::kInvalidHandle;
  taken_ &= ~(std::uint64_t{1} << index);
}

void FileLayer::close(Handle handle) {
  lastError_ = Code::kNone;
  if (slotOf(handle) != nullptr) closeSlot(handle);
}

std::optional<std::uint32_t> FileLayer::readSlot(Slot& slot, void* buffer, std::uint32_t count) {
  if ((slot.mode & kText) != 0 && (slot.mode & kEndOfData) != 0) return 0;
  std::uint32_t done = 0;
  if (!platform_.readFile(slot.os, buffer, count, &done)) {
    failFromOs();
    return std::nullopt;
  }
  // The count is held to the size of the request, so the loop below never runs past the caller's
  // buffer.
  done = std::min(done, count);
  if ((slot.mode & kText) == 0) return done;
  // Text mode: CR LF becomes LF, and a Ctrl-Z ends the data.
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  // The text is packed in place. out never passes in, so no byte is overwritten before it has been
  // read: the 4 bytes a, CR, LF, b become the 3 bytes a, LF, b.
  std::uint32_t out = 0;
  for (std::uint32_t in = 0; in < done; ++in) {
    const std::uint8_t c = bytes[in];
    if (c == kCtrlZ) {
      // The Ctrl-Z and whatever the platform delivered after it are dropped. A read can therefore
      // give 0 although the platform returned bytes.
      slot.mode |= kEndOfData;
      break;
    }
    // The bound on in + 1 keeps the look-ahead within the delivered bytes; a CR that is the last
    // of them is stored as it is.
    if (c == '\r' && in + 1 < done && bytes[in + 1] == '\n') continue;
    bytes[out++] = c;
  }
  return out;
}

// The write of a binary slot at its position. Kept small, and beside its
// callers: every table write takes it.
inline std::uint32_t FileLayer::writePlain(Slot& slot, const void* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  // A short write is no failure: the smaller count goes back and the code stays 0.
  if (platform_.writeFile(slot.os, buffer, count, &done)) return std::min(done, count);
  failFromOs();
  return kLongFailure;
}

inline std::uint32_t FileLayer::writeSlot(Slot& slot, const void* buffer, std::uint32_t count) {
  // One test covers both special cases, so a plain binary write pays for a single branch.
  if ((slot.mode & (kAppend | kText)) != 0) return writeSpecial(slot, buffer, count);
  return writePlain(slot, buffer, count);
}

std::uint32_t FileLayer::writeSpecial(Slot& slot, const void* buffer, std::uint32_t count) {
  if ((slot.mode & kAppend) != 0) {
    // The platform call needs a place for the new position; its value is not used.
    std::uint32_t end = 0;
    if (!platform_.setFilePointer(slot.os, 0, MoveMethod::kEnd, &end)) {
      failFromOs();
      return kLongFailure;
    }
  }
  // An appending slot in text mode gets both treatments, the move to the end first.
  if ((slot.mode & kText) != 0) return writeText(slot, buffer, count);
  return writePlain(slot, buffer, count);
}

std::uint32_t FileLayer::writeText(Slot& slot, const void* buffer, std::uint32_t count) {
  // LF goes out as CR LF, a piece at a time. The result counts the caller's
  // bytes that went out whole.
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::uint8_t piece[512];
  std::uint32_t consumed = 0;
  while (consumed < count) {
    std::uint32_t used = 0;
    std::uint32_t length = 0;
    // Two bytes must be left because an LF takes two. 256 LFs fill a piece exactly, while 600
    // bytes without an LF go out as pieces of 511 and 89.
    while (consumed + used < count && length + 2 <= sizeof piece) {
      const std::uint8_t c = bytes[consumed + used++];
      if (c == '\n') piece[length++] = '\r';
      piece[length++] = c;
    }
    std::uint32_t done = 0;
    if (!platform_.writeFile(slot.os, piece, length, &done)) {
      failFromOs();
      // The whole call reports failure, even when earlier pieces have already been written.
      return kLongFailure;
    }
    // A piece that went out only in part is not counted at all: if the second piece of those 600
    // bytes is cut short, the result is 511.
    if (done < length) break;
    consumed += used;
  }
  return consumed;
}

bool FileLayer::seekTo(OsHandle os, std::uint32_t position) {
  std::uint32_t reached = 0;
  // The platform takes a signed 32-bit distance, so a far position is reached in steps: 4294967295
  // is 2147483647 from the start, then 2147483647 and 1 from there. On failure no code is set
  // here; the callers do that where they want it.
  std::uint32_t step = std::min<std::uint32_t>(position, INT32_MAX);
  if (!platform_.setFilePointer(os, static_cast<std::int32_t>(step), MoveMethod::kBegin, &reached))
    return false;
  std::uint32_t left = position - step;
  while (left > 0) {
    step = std::min<std::uint32_t>(left, INT32_MAX);
    if (!platform_.setFilePointer(os, static_cast<std::int32_t>(step), MoveMethod::kCurrent,
                                  &reached))
      return false;
    left -= step;
  }
  return true;
}

bool FileLayer::setLengthToPosition(Slot& slot) {
  std::uint32_t size = 0;
  std::uint32_t position = 0;
  // The old size must be read before setEndOfFile changes it, since it marks where the zero bytes
  // have to start.
  if (!platform_.getFileSize(slot.os, &size) ||
      !platform_.setFilePointer(slot.os, 0, MoveMethod::kCurrent, &position) ||
      !platform_.setEndOfFile(slot.os)) {
    failFromOs();
    return false;
  }
  if (position > size) {
    // The gap past the old end is written with zero bytes.
    static constexpr std::uint8_t kZeros[kZeroPiece] = {};
    if (!seekTo(slot.os, size)) {
      failFromOs();
      return false;
    }
    std::uint32_t left = position - size;
    while (left > 0) {
      // With an old size of 100 and a position of 300, the gap of 200 bytes is written as 128 and
      // 72.
      const std::uint32_t piece = std::min(left, kZeroPiece);
      std::uint32_t done = 0;
      if (!platform_.writeFile(slot.os, kZeros, piece, &done)) {
        // The error is taken before the move back, which could replace it; a failure of that move
        // is not reported.
        failFromOs();
        seekTo(slot.os, position);
        return false;
      }
      // A write that succeeds with 0 bytes would keep this loop running for ever, so it is treated
      // as a full disk.
      if (done == 0) {
        lastError_ = mapOsError(platform::Win32Error::kDiskFull);
        seekTo(slot.os, position);
        return false;
      }
      // The minimum keeps the unsigned left from wrapping below 0, should the platform report more
      // than was asked.
      left -= std::min(done, piece);
    }
  }
  if (!seekTo(slot.os, position)) {
    failFromOs();
    return false;
  }
  return true;
}

std::uint16_t FileLayer::read(Handle handle, void* buffer, std::uint16_t count) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  // Both cases return 0, but a bad handle has left its code while a count of 0 leaves kNone.
  if (slot == nullptr || count == 0) return 0;
  const auto done = readSlot(*slot, buffer, count);
  // The cast loses nothing, as readSlot never returns more than count.
  return done ? static_cast<std::uint16_t>(*done) : 0;
}

std::uint32_t FileLayer::readLong(Handle handle, void* buffer, std::uint32_t count) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  // The handle is checked before the count, so a bad handle fails even when 0 bytes are asked for.
  if (slot == nullptr) return kLongFailure;
  if (count == 0) return 0;
  const auto done = readSlot(*slot, buffer, count);
  return done ? *done : kLongFailure;
}

std::uint16_t FileLayer::write(Handle handle, const void* buffer, std::uint16_t count) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  if (slot == nullptr) return 0;
  if (count == 0) {
    // The result is dropped because this call returns 0 either way; a caller learns of a failure
    // from lastError.
    setLengthToPosition(*slot);
    return 0;
  }
  // A count of at most 65535 is never taken for the failure.
  const std::uint32_t done = writeSlot(*slot, buffer, count);
  return done == kLongFailure ? 0 : static_cast<std::uint16_t>(done);
}

std::uint32_t FileLayer::writeLong(Handle handle, const void* buffer, std::uint32_t count) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  if (slot == nullptr) return kLongFailure;
  if (count == 0) return setLengthToPosition(*slot) ? 0 : kLongFailure;
  return writeSlot(*slot, buffer, count);
}

std::uint32_t FileLayer::seek(Handle handle, std::int32_t offset, std::uint16_t origin) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  if (slot == nullptr) return 0;
  // Reading can go on after a Ctrl-Z once the position is set anew. The mark is cleared even if
  // the move below fails.
  slot->mode &= ~kEndOfData;
  // Bits above the lowest two are ignored, so an origin of 4 counts from the start.
  const MoveMethod method = (origin & SeekEnd) != 0       ? MoveMethod::kEnd
                            : (origin & SeekCurrent) != 0 ? MoveMethod::kCurrent
                                                          : MoveMethod::kBegin;
  std::uint32_t position = 0;
  // Only an offset from the start is checked here; a negative one from the current position or the
  // end is left to the platform to judge.
  if (method == MoveMethod::kBegin && offset < 0) {
    // No move before the start: report where the file stands.
    if (!platform_.setFilePointer(slot->os, 0, MoveMethod::kCurrent, &position)) {
      failFromOs();
      return 0;
    }
    lastError_ = Code::kSeek;
    return position;
  }
  if (!platform_.setFilePointer(slot->os, offset, method, &position)) {
    failFromOs();
    return 0;
  }
  return position;
}

void FileLayer::commit(Handle handle) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  if (slot == nullptr) return;
  OsHandle duplicate = platform::kInvalidHandle;
  if (!platform_.duplicateHandle(slot->os, &duplicate)) {
    failFromOs();
    return;
  }
  const int free = freeSlot();
  if (free < 0) {
    // The duplicate already exists when the lack of a slot shows, so it has to be closed or it
    // would leak.
    platform_.closeHandle(duplicate);
    lastError_ = mapOsError(platform::Win32Error::kTooManyOpenFiles);
    return;
  }
  // The duplicate is ours, so it is closed even when the source slot keeps
  // its own OS handle. It holds the free slot only when its close fails
  // and leaves it open.
  if (!platform_.closeHandle(duplicate) && closeFailureKeeps())
    takeSlot(free, slot->mode & ~kKeepOsHandle, duplicate);
}

bool FileLayer::lockRange(Handle handle, std::uint32_t start, std::uint32_t length,
                          std::uint16_t mode) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  if (slot == nullptr) return false;
  // Starting from true lets a mode that is neither LockRegion nor UnlockRegion succeed without a
  // platform call, though the handle must still be a taken one.
  bool ok = true;
  if (mode == LockRegion)
    ok = platform_.lockFile(slot->os, start, 0, length, 0);
  else if (mode == UnlockRegion)
    ok = platform_.unlockFile(slot->os, start, 0, length, 0);
  if (!ok) failFromOs();
  return ok;
}

int FileLayer::remove(std::string_view name) {
  lastError_ = Code::kNone;
  NameBuffer path;
  if (!copyName(name, path)) return -1;
  if (!platform_.deleteFile(path.data())) {
    failFromOs();
    return -1;
  }
  return 0;
}

int FileLayer::rename(std::string_view from, std::string_view to) {
  return moveName(from, to, false);
}

int FileLayer::replace(std::string_view from, std::string_view to) {
  return moveName(from, to, true);
}

int FileLayer::moveName(std::string_view from, std::string_view to, bool replacing) {
  lastError_ = Code::kNone;
  NameBuffer source;
  NameBuffer target;
  // Both names are made ready before the platform is called, so one that is too long leaves the
  // disk untouched.
  if (!copyName(from, source) || !copyName(to, target)) return -1;
  platform::Platform& os = platform_;
  const bool moved = replacing ? os.replaceFile(source.data(), target.data())
                               : os.moveFile(source.data(), target.data());
  if (!moved) {
    failFromOs();
    return -1;
  }
  return 0;
}

std::optional<platform::FileIdentity> FileLayer::identity(Handle handle) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  if (slot == nullptr) return std::nullopt;
  platform::FileIdentity file;
  if (!platform_.fileIdentity(slot->os, &file)) {
    failFromOs();
    return std::nullopt;
  }
  return file;
}

bool FileLayer::names(std::string_view name, const platform::FileIdentity& file) {
  lastError_ = Code::kNone;
  NameBuffer path;
  if (!copyName(name, path)) return false;
  platform::FileIdentity named;
  if (!platform_.nameIdentity(path.data(), &named)) {
    failFromOs();
    return false;
  }
  // When the files differ the answer is false with the code still kNone, which tells it from a
  // name that could not be looked at.
  return platform::sameFile(named, file);
}

bool FileLayer::exists(std::string_view name) {
  // copyName sets kNotFound for a name that is too long, so the code is saved here and put back
  // after the copy.
  const std::uint16_t kept = lastError_;
  NameBuffer path;
  const bool fits = copyName(name, path);
  lastError_ = kept;
  return fits && platform_.getFileAttributes(path.data()) != platform::kInvalidAttributes;
}

bool FileLayer::onDirectory(std::string_view name, bool (platform::Platform::*call)(const char*)) {
  lastError_ = Code::kNone;
  NameBuffer path;
  if (!copyName(name, path)) return false;
  // The three directory operations differ only in the platform member passed as call; name
  // handling and error mapping are shared here.
  if (!(platform_.*call)(path.data())) {
    failFromOs();
    return false;
  }
  return true;
}

bool FileLayer::makeDirectory(std::string_view name) {
  return onDirectory(name, &platform::Platform::createDirectory);
}

bool FileLayer::changeDirectory(std::string_view name) {
  return onDirectory(name, &platform::Platform::setCurrentDirectory);
}

bool FileLayer::removeDirectory(std::string_view name) {
  return onDirectory(name, &platform::Platform::removeDirectory);
}

std::optional<std::string> FileLayer::osCurrentDirectory() {
  lastError_ = Code::kNone;
  std::optional<std::string> path = platform_.currentDirectory();
  if (!path) failFromOs();
  return path;
}

std::string FileLayer::currentDirectory() {
  const std::optional<std::string> path = osCurrentDirectory();
  if (!path) return {};
  std::size_t start = hasDrive(*path) ? 2 : 0;
  while (start < path->size() && ((*path)[start] == '\\' || (*path)[start] == '/')) ++start;
  return path->substr(start);
}

char FileLayer::currentDrive() {
  const std::optional<std::string> path = osCurrentDirectory();
  // No drive and a failed query both give a zero character; only the code set by
  // osCurrentDirectory tells them apart.
  return path && hasDrive(*path) ? platform::upperAscii((*path)[0]) : '\0';
}

void FileLayer::setDeviceMode(Handle handle, std::uint16_t mode) {
  lastError_ = Code::kNone;
  Slot* slot = slotOf(handle);
  if (slot == nullptr) return;
  if (mode == DeviceBinary) {
    // Leaving text mode also drops the end mark, so the data after a Ctrl-Z can be read.
    slot->mode = (slot->mode & ~(kText | kEndOfData)) | kBinary;
  } else if (mode == DeviceText) {
    // The end mark is kept here: choosing text mode again on a slot that has met its Ctrl-Z does
    // not reopen the data. As in the binary case, one of the two mode bits stays set, so the slot
    // never looks free.
    slot->mode = (slot->mode & ~kBinary) | kText;
  } else {
    lastError_ = Code::kInvalid;
  }
}

}  // namespace qn::files
