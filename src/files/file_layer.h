// FileLayer: the program's only road to the file system.
//
// It hands out small integer handles into a fixed table of 50 descriptor
// slots and keeps one program-wide 16-bit last-error code. It does no
// buffering: every read or write is one call of the platform. Failures are
// reported only through the result and lastError(); nothing is raised.
//
// The slot table is the limit the test program measures: the standard
// streams take slots 0 to 2 at start-up, so 47 files can be open at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qn::files {

using Handle = int;
inline constexpr Handle kNoHandle = -1;
inline constexpr int kSlotStorage = 50;

// Open modes: one access value plus one sharing value.
inline constexpr std::uint16_t ModeRead = 0;
inline constexpr std::uint16_t ModeWrite = 1;
inline constexpr std::uint16_t ModeReadWrite = 2;
inline constexpr std::uint16_t ShareCompatible = 0x00;
inline constexpr std::uint16_t ShareExclusive = 0x10;
inline constexpr std::uint16_t ShareDenyWrite = 0x20;
inline constexpr std::uint16_t ShareDenyRead = 0x30;
inline constexpr std::uint16_t ShareDenyNone = 0x40;

// Create attributes: only AttrReadOnly has an effect.
inline constexpr std::uint16_t AttrNormal = 0;
inline constexpr std::uint16_t AttrReadOnly = 1;

// Seek origins; bit 1 wins over bit 0, so 3 means from the end.
inline constexpr std::uint16_t SeekStart = 0;
inline constexpr std::uint16_t SeekCurrent = 1;
inline constexpr std::uint16_t SeekEnd = 2;

inline constexpr std::uint16_t LockRegion = 0;
inline constexpr std::uint16_t UnlockRegion = 1;

inline constexpr std::uint16_t DeviceBinary = 1;
inline constexpr std::uint16_t DeviceText = 2;

// The result of readLong/writeLong on failure.
inline constexpr std::uint32_t kLongFailure = 0xFFFFFFFFu;

// Last-error codes the layer leaves (see the error table in the source).
namespace Code {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kNotFound = 2;
inline constexpr std::uint16_t kEraseDefault = 3;
inline constexpr std::uint16_t kTooManyOpen = 4;
inline constexpr std::uint16_t kAccess = 5;
inline constexpr std::uint16_t kBadHandle = 6;
inline constexpr std::uint16_t kNoMemory = 8;
inline constexpr std::uint16_t kInvalid = 19;
inline constexpr std::uint16_t kSeek = 25;
inline constexpr std::uint16_t kNoSpace = 28;
inline constexpr std::uint16_t kExists = 35;
}  // namespace Code

// Maps a Win32 error number to a last-error code (0 to 49). Numbers above
// 298 count as 1.
std::uint16_t mapOsError(std::uint32_t osError);

class FileLayer {
 public:
  // Sets up the slot table from `platform`, through which the layer reaches
  // the OS for its whole life (it must outlive the layer): the inherited descriptor block
  // when the process has one, else the three standard handles, kept as
  // devices whose OS handles are never closed. The capacity is the smaller of
  // 50 and what setHandleCount(50) answers.
  //
  // An inherited block is a 32-bit little-endian count, count flag bytes and
  // count little-endian handles of sizeof(OsHandle) bytes; a block of any
  // other length is no block. Slots 0 to count - 1 (at most the capacity)
  // take its handles; flag 0x20 marks append, 0x40 a device, 0x80 text mode
  // (else binary).
  explicit FileLayer(platform::Platform& platform);
  // Closes the OS handles of the slots still taken, except those the layer
  // keeps (the standard streams), as the end of the process would.
  ~FileLayer();
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;

  int slotCapacity() const { return capacity_; }

  // Opens an existing file. Access value 3 is refused with code 19 before any
  // OS call. Disk files, character devices and pipes (a FIFO too) are taken,
  // and a type the OS has no name for as a disk file; a handle whose type
  // query fails is closed again and gives -1 with the mapped error of the
  // query. When the OS opens the file but no slot is free, the OS handle is
  // closed again and the result is -1 with code 4. A name ends at its first
  // NUL byte; a name longer than 1023 bytes gives -1 with code 2.
  Handle open(std::string_view name, std::uint16_t mode);

  // Makes a new file, or truncates an existing one, open for reading and
  // writing. The free slot is looked for first: when there is none, the
  // result is -1 with code 4 and the disk is not touched. A handle whose
  // type cannot be asked is refused as by open. A symbolic link at the name,
  // even one that appears there while the file is made, is neither followed
  // nor changed: -1 with code 5. A file the create has just made is taken
  // whatever permissions it got; one it found keeps the read-only rule.
  Handle create(std::string_view name, std::uint16_t attribute);
  // As create, but a symbolic link at the name is followed: the file it
  // leads to is made or truncated. For names the user gives.
  Handle createThroughLink(std::string_view name, std::uint16_t attribute);
  // As create, but only when nothing of that name exists yet (not even a
  // symbolic link, which is never followed): otherwise -1 with code 35 and
  // nothing touched.
  Handle createNew(std::string_view name, std::uint16_t attribute);

  // Whether the handle holds a disk file: taken, and neither a device nor a
  // pipe. Leaves the last-error code as it was.
  bool isDiskFile(Handle handle) const;
  // Whether the handle holds a stream: taken, and a device or a pipe.
  // Leaves the last-error code as it was.
  bool isStream(Handle handle) const;

  // Closes the handle. A failed OS close sets the code; it leaves the slot
  // taken only when the OS did not know the handle (Win32 error 6), since
  // after any other failure the handle is gone.
  void close(Handle handle);

  // One OS read of `count` bytes; the number delivered (0 at the end), 0 on
  // failure.
  std::uint16_t read(Handle handle, void* buffer, std::uint16_t count);
  // One OS write of `count` bytes; the number written, 0 on failure. A count
  // of 0 sets the file's length to the current position (cutting it, or
  // extending it with zero bytes) and returns 0.
  std::uint16_t write(Handle handle, const void* buffer, std::uint16_t count);
  // As read and write with 32-bit counts; kLongFailure on failure (for
  // writeLong also when a count of 0 fails to set the length).
  std::uint32_t readLong(Handle handle, void* buffer, std::uint32_t count);
  std::uint32_t writeLong(Handle handle, const void* buffer, std::uint32_t count);

  // Moves the file position; the new position, 0 on failure. A negative
  // offset from the start does not move: the current position comes back
  // with code 25.
  std::uint32_t seek(Handle handle, std::int32_t offset, std::uint16_t origin);

  // Flushes by duplicating the OS handle into the lowest free slot and
  // closing that at once. No free slot: code 4, nothing else happens.
  void commit(Handle handle);

  // LockFile/UnlockFile of a byte range; any other mode succeeds doing
  // nothing.
  bool lockRange(Handle handle, std::uint32_t start, std::uint32_t length, std::uint16_t mode);

  // Deletes a file / renames one (never replacing an existing target): 0, or
  // -1 with the code.
  int remove(std::string_view name);
  int rename(std::string_view from, std::string_view to);
  // Renames `from` to `to`, replacing an existing file `to` in one step (a
  // symbolic link of that name is replaced, not written through): 0, or -1
  // with the code.
  int replace(std::string_view from, std::string_view to);

  // The identity of the file `handle` holds; nothing, with the code, on
  // failure.
  std::optional<platform::FileIdentity> identity(Handle handle);
  // Whether `name` itself, not what a symbolic link of that name leads to,
  // is the file of `file`: false with the code when the name cannot be
  // looked at, and with code 0 when it is another.
  bool names(std::string_view name, const platform::FileIdentity& file);

  // True when the name exists (a directory too); never for a name with '*'
  // or '?'. The last-error code is left as it was.
  bool exists(std::string_view name);

  // Directories: make one, make one the current directory, remove an empty
  // one. True on success with code 0; false with the mapped OS error as the
  // code: 35 when the name to make exists already, 2 for a name that is
  // missing, no directory, on a missing path or holds '*' or '?', 5 for a
  // directory that is not empty or is the current one. Names are taken as by
  // open ("\" and "/" both separate path parts): a name ends at its first
  // NUL byte, and one longer than 1023 bytes gives false with code 2.
  bool makeDirectory(std::string_view name);
  bool changeDirectory(std::string_view name);
  bool removeDirectory(std::string_view name);

  // The current directory as the classic runtimes gave it: the full path
  // without its drive ("C:") and the separators that lead it, with the
  // system's separators, so "DATA\SUB" in C:\DATA\SUB on Windows and
  // "home/data" in /home/data on POSIX; empty at a root. A network path
  // \\server\share\dir gives "server\share\dir". Code 0; on failure empty
  // with the code.
  std::string currentDirectory();

  // The drive of the current directory: its letter 'A' to 'Z', code 0.
  // POSIX has no drives: there the answer is always 0 (no drive), with code
  // 0, and so it is on Windows in a directory reached by a network path. On
  // failure 0 with the code.
  char currentDrive();

  // DeviceBinary or DeviceText; text mode turns CR LF into LF and ends the
  // data at a Ctrl-Z byte when reading, and LF into CR LF when writing. Any
  // other mode gives code 19 and changes nothing.
  void setDeviceMode(Handle handle, std::uint16_t mode);

  std::uint16_t lastError() const { return lastError_; }
  void setLastError(std::uint16_t code) { lastError_ = code; }

  // The longest name, in bytes, that the layer passes on.
  static constexpr std::size_t kMaxName = 1023;

 private:
  struct Slot {
    std::uint32_t mode = 0;  // 0: free
    platform::OsHandle os = platform::kInvalidHandle;
  };
  using NameBuffer = std::array<char, kMaxName + 1>;

  // Copies `name` up to its first NUL byte into `out`, NUL-terminated; false
  // (code 2) when it does not fit.
  bool copyName(std::string_view name, NameBuffer& out);
  // The same for a name longer than a few bytes.
  bool copyLongName(std::string_view name, NameBuffer& out);
  // The lowest free slot below the capacity, or -1.
  int freeSlot() const;
  // Takes the free slot `slot` for `os` with the mode word `mode` (not 0).
  void takeSlot(int slot, std::uint32_t mode, platform::OsHandle os);
  // The taken slot of `handle`; null (code 6) outside the table or free.
  Slot* slotOf(Handle handle);
  // Takes the slots from an inherited descriptor block; false when `block`
  // is not one.
  bool takeInherited(std::span<const std::uint8_t> block);
  // createFile with an inheritable handle; on failure kInvalidHandle with the
  // code of the OS error, ERROR_OPEN_FAILED counting as `openFailedAs`.
  platform::OsHandle openOs(const char* path, std::uint32_t access, std::uint32_t share,
                            platform::Disposition disposition, std::uint32_t attributes,
                            std::uint32_t openFailedAs);
  // The mode bits for the type of a file the OS has just opened (0 for a
  // disk file, the device or pipe bit), when the layer takes it; otherwise
  // kNotTaken: the OS handle is closed and the code set.
  std::uint32_t fileKind(platform::OsHandle os);
  // The same for a type the system gave no name, or could not tell.
  std::uint32_t unknownKind(platform::OsHandle os);
  static constexpr std::uint32_t kNotTaken = 0xFFFFFFFFu;
  // rename (replacing false) and replace (true).
  int moveName(std::string_view from, std::string_view to, bool replacing);
  // create, createThroughLink and createNew, with the disposition.
  Handle make(std::string_view name, std::uint16_t attribute, platform::Disposition disposition);
  // Leaves the platform's last error, mapped, as the code.
  void failFromOs();
  // The work of the directory operations: `call` on the name made ready,
  // with the code set.
  bool onDirectory(std::string_view name, bool (platform::Platform::*call)(const char*));
  // The platform's current directory (code set, nothing on failure).
  std::optional<std::string> osCurrentDirectory();
  // After a failed OS close: sets the code, and whether the handle is
  // still open (the system did not know it), so that a slot keeps it.
  bool closeFailureKeeps();
  // Closes the OS handle of the taken slot `index` (unless the slot keeps
  // it) and frees the slot; a failed OS close sets the code, and leaves the
  // slot taken when the OS did not know the handle.
  void closeSlot(int index);
  // Moves the file position to `position` from the start.
  bool seekTo(platform::OsHandle os, std::uint32_t position);
  // The work of read/write for a count above 0: the bytes done, or on
  // failure nothing (read) or kLongFailure (write), with the code set. (A
  // write of all of 2^32 - 1 bytes gives kLongFailure too, as writeLong
  // reports it.)
  std::optional<std::uint32_t> readSlot(Slot& slot, void* buffer, std::uint32_t count);
  std::uint32_t writeSlot(Slot& slot, const void* buffer, std::uint32_t count);
  // The write of an appending or a text-mode slot: after the move to the
  // end, the plain write or the text one.
  std::uint32_t writeSpecial(Slot& slot, const void* buffer, std::uint32_t count);
  std::uint32_t writePlain(Slot& slot, const void* buffer, std::uint32_t count);
  // The write of a text-mode slot (a standard stream), apart from the plain
  // one that every table write takes.
  std::uint32_t writeText(Slot& slot, const void* buffer, std::uint32_t count);
  // A write of 0 bytes: the file's length becomes the current position.
  bool setLengthToPosition(Slot& slot);

  platform::Platform& platform_;
  std::array<Slot, kSlotStorage> slots_{};
  // Bit i is set while slot i is taken (its mode word is not 0), so that
  // the lowest free slot is found without a walk over the table.
  std::uint64_t taken_ = 0;
  static_assert(kSlotStorage < 64, "one bit of taken_ for each slot");
  int capacity_ = kSlotStorage;
  std::uint16_t lastError_ = 0;
};

}  // namespace qn::files
