/*
 * Runs FileLayer against real files in a temporary directory, through a platform that records its
 * OS calls. A test can therefore check the handle or count returned, the code in lastError() and
 * which OS calls were made. The fixture's layer() builds the layer on first use, so a test that
 * expects an empty record calls it once before clearCalls(). Slots 0 to 2 are taken from the start
 * and a new file gets the lowest free slot, which is why 3 is the first handle expected.
 * lastError() is read straight after the call it belongs to, since a later success sets it back to
 * kNone.
 */
#include "files/file_layer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/file_layer_test_fixture.h"
#include "gtest/gtest.h"

namespace qn::files {
namespace {

TEST_F(FileLayerTest, FortySevenOpensThenTooManyAndAFreedSlotComesBack) {
  writeBytes("t.dbf", "x");
  EXPECT_EQ(layer().slotCapacity(), 50);
  // Of the 50 slots three are already in use, which leaves 50 - 3 = 47 opens, numbered 3 to 49
  // without a gap.
  for (Handle expected = 3; expected < 50; ++expected) {
    ASSERT_EQ(layer().open("t.dbf", ModeReadWrite | ShareDenyNone), expected);
    EXPECT_EQ(layer().lastError(), Code::kNone);
  }
  // Drops the record of the 47 opens, so that the counts below belong to the refused one alone.
  fault.clearCalls();
  EXPECT_EQ(layer().open("t.dbf", ModeReadWrite | ShareDenyNone), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kTooManyOpen);
  // The OS opened the file; its handle was closed again.
  const auto& calls = fault.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().call, Call::kCloseHandle);
  EXPECT_TRUE(calls.back().ok);
  EXPECT_EQ(fault.count(Call::kCreateFile), 1u);

  // Frees a slot in the middle of a full table. The next open must find 17, and the one after it
  // must fail again, because only one slot came back.
  layer().close(17);
  EXPECT_EQ(layer().lastError(), Code::kNone);
  EXPECT_EQ(layer().open("t.dbf", ModeRead), 17);
  EXPECT_EQ(layer().open("t.dbf", ModeRead), kNoHandle);
}

TEST_F(FileLayerTest, TheEndOfALayerClosesItsFilesButNotTheStandardStreams) {
  writeBytes("a", "");
  std::vector<platform::OsHandle> opened;
  {
    // The inner block ends the layer while the platform lives on, so the calls made by the
    // destructor can still be read afterwards.
    FileLayer local(fault);
    local.open("a", ModeRead);
    local.create("b", AttrNormal);
    for (const auto& r : fault.calls())
      if (r.call == Call::kCreateFile) opened.push_back(r.handle);
    // Must come after the handles are collected and before the block ends: what is recorded from
    // here on is the destructor's work.
    fault.clearCalls();
  }
  std::vector<platform::OsHandle> closed;
  for (const auto& r : fault.calls())
    if (r.call == Call::kCloseHandle) closed.push_back(r.handle);
  // Comparing whole vectors checks the order and the number too. A file closed twice, or a
  // standard stream closed as well, would show up as an extra element.
  EXPECT_EQ(closed, opened);
}

TEST_F(FileLayerTest, StandardSlotsAreFreedWithoutClosingTheOsHandle) {
  writeBytes("a", "");
  EXPECT_EQ(layer().open("a", ModeRead), 3);
  fault.clearCalls();
  layer().close(2);
  EXPECT_EQ(layer().lastError(), Code::kNone);
  EXPECT_EQ(fault.count(Call::kCloseHandle), 0u);
  // Slot 2 is handed out like any other once freed, and is preferred to 4 because it is lower.
  EXPECT_EQ(layer().open("a", ModeRead), 2);
}

TEST_F(FileLayerTest, CreateWithoutAFreeSlotLeavesTheDiskUntouched) {
  writeBytes("keep.dbf", "old contents");
  fillSlots();
  fault.clearCalls();
  // Unlike open, which lets the OS open the file before it looks for a slot, create has to find
  // the slot first. Creating an existing file empties it, so a refusal after the OS call would
  // already have destroyed the contents.
  EXPECT_EQ(layer().create("keep.dbf", AttrNormal), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kTooManyOpen);
  EXPECT_EQ(layer().create("new.dbf", AttrNormal), kNoHandle);
  EXPECT_EQ(fault.count(Call::kCreateFile), 0u);
  EXPECT_EQ(readBytes("keep.dbf"), "old contents");
  EXPECT_FALSE(fs::exists("new.dbf"));
}

TEST_F(FileLayerTest, CreateTruncatesAndHonoursReadOnly) {
  writeBytes("c.dbf", "old contents");
  const Handle h = layer().create("c.dbf", AttrNormal);
  ASSERT_NE(h, kNoHandle);
  // Checked before the write, so the old contents were cut by create itself.
  EXPECT_EQ(fs::file_size("c.dbf"), 0u);
  EXPECT_EQ(layer().write(h, "new", 3), 3);
  layer().close(h);
  EXPECT_EQ(readBytes("c.dbf"), "new");

  // Bits 1 and 2 of the attribute do nothing; bit 0 makes the file read-only.
  const Handle r = layer().create("r.dbf", AttrReadOnly | 6);
  ASSERT_NE(r, kNoHandle);
  // The read-only attribute does not bind the handle that created the file; it takes effect from
  // the next open on.
  EXPECT_EQ(layer().write(r, "ro", 2), 2);
  layer().close(r);
  EXPECT_EQ(layer().open("r.dbf", ModeWrite), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kAccess);
  const Handle read = layer().open("r.dbf", ModeRead);
  EXPECT_NE(read, kNoHandle);
  layer().close(read);
  // Create may not replace a read-only file either, and the refusal leaves its contents in place.
  EXPECT_EQ(layer().create("r.dbf", AttrNormal), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kAccess);
  EXPECT_EQ(readBytes("r.dbf"), "ro");
}

TEST_F(FileLayerTest, OpenModes) {
  writeBytes("m", "data");
  // Makes the layer now, so that calls from its start-up do not land in the record that must stay
  // empty.
  layer();
  fault.clearCalls();
  // An access value of 3 is refused before the OS is asked, with or without sharing bits.
  EXPECT_EQ(layer().open("m", 3), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kInvalid);
  EXPECT_EQ(layer().open("m", 3 | ShareExclusive), kNoHandle);
  EXPECT_TRUE(fault.calls().empty());
  EXPECT_EQ(readBytes("m"), "data");

  EXPECT_EQ(layer().open("missing", ModeRead), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kNotFound);

  // Access value to OS access bits: read 1, write 2, read-write 3.
  const std::pair<std::uint16_t, std::int64_t> access[] = {
      {ModeRead | ShareDenyWrite, 1}, {ModeWrite | ShareExclusive, 2}, {ModeReadWrite | 0x50, 3}};
  for (const auto& [mode, osAccess] : access) {
    fault.clearCalls();
    const Handle h = layer().open("m", mode);
    ASSERT_NE(h, kNoHandle);
    // An assertion rather than an expectation, because the iterator found below is dereferenced
    // and must not be end().
    ASSERT_EQ(fault.count(Call::kCreateFile), 1u);
    const auto create = std::find_if(fault.calls().begin(), fault.calls().end(),
                                     [](const auto& r) { return r.call == Call::kCreateFile; });
    EXPECT_EQ(create->a, osAccess);
    // Open asks for an existing file, so a wrong name gives kNotFound and leaves no new file
    // behind.
    EXPECT_EQ(create->b, static_cast<std::int64_t>(platform::Disposition::kOpenExisting));
    layer().close(h);
  }
}

// A platform that can report the file type of its choice, as Win32 reports
// FILE_TYPE_PIPE for a named pipe.
class TypedPlatform : public FaultPlatform {
 public:
  using FaultPlatform::FaultPlatform;
  // The base class is asked even when its answer will be replaced, so the call still passes
  // through FaultPlatform, where a planned failure can strike.
  platform::FileType getFileType(platform::OsHandle handle) override {
    const platform::FileType real = FaultPlatform::getFileType(handle);
    return type.value_or(real);
  }
  // Empty passes on the real answer; a value replaces it for every handle.
  std::optional<platform::FileType> type;
};

// Disk files, devices and pipes are taken, as Win32 takes them, and so is a
// type the system has no name for, as a disk file; the OS handle of a
// directory, or of a file whose type could not be asked, is closed again
// and no slot is held.
TEST_F(FileLayerTest, WhatTheSystemCannotTellIsRefused) {
  writeBytes("t.dbf", "");
  fs::create_directory("dir.dbf");
  // Declared before the layer that uses it, so it is destroyed after it. It sits directly on the
  // real platform and keeps its own record, apart from the fixture's fault.
  TypedPlatform typed(posix);
  FileLayer local(typed);
  struct Case {
    const char* what;
    const char* name;
    std::optional<platform::FileType> type;
    bool failQuery;
    std::uint16_t code;  // kNone: taken
    bool disk;
  };
  const Case cases[] = {
      {"disk file", "t.dbf", std::nullopt, false, Code::kNone, true},
      {"device", "t.dbf", platform::FileType::kChar, false, Code::kNone, false},
      {"pipe", "t.dbf", platform::FileType::kPipe, false, Code::kNone, false},
      {"unnamed type", "t.dbf", platform::FileType::kUnknown, false, Code::kNone, true},
      {"directory", "dir.dbf", std::nullopt, false, Code::kAccess, false},
      {"failed type query", "t.dbf", std::nullopt, true, Code::kBadHandle, false},
  };
  for (const Case& c : cases) {
    for (const bool create : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (create ? " create" : " open"));
      typed.type = c.type;
      // Planned inside the inner loop, so that open and create each meet the failure once. The
      // plan outlasts the clearCalls() that follows, which drops only the record.
      if (c.failQuery) typed.failCall(Call::kGetFileType, 1, Win32Error::kInvalidHandle);
      typed.clearCalls();
      const Handle h = create ? local.create(c.name, AttrNormal)
                              : local.open(c.name, ModeReadWrite | ShareDenyNone);
      EXPECT_EQ(local.lastError(), c.code);
      EXPECT_EQ(local.isDiskFile(h), c.disk);
      if (c.code == Code::kNone) {
        // Each accepted case gets 3 again because the case before it gave its slot back.
        EXPECT_EQ(h, 3);
        local.close(h);
        continue;
      }
      EXPECT_EQ(h, kNoHandle);
      const auto& calls = typed.calls();
      for (const auto& r : calls) {
        // A file the OS itself refused to open has no handle, so there is nothing to close.
        if (r.call != Call::kCreateFile || r.handle == platform::kInvalidHandle) continue;
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const auto& closed) {
          return closed.call == Call::kCloseHandle && closed.handle == r.handle && closed.ok;
        })) << "OS handle left open";
      }
      typed.type.reset();
      // Probes for a leak: had the refused call kept slot 3, this open would return 4.
      EXPECT_EQ(local.open("t.dbf", ModeRead), 3) << "a slot is held";
      local.close(3);
    }
  }
}

TEST_F(FileLayerTest, ReadWriteAndSeek) {
  const Handle h = layer().create("rw", AttrNormal);
  EXPECT_EQ(layer().write(h, "0123456789", 10), 10);
  // The position moves as follows: 2, then 5 after reading three bytes, 4 after stepping back one,
  // 10 - 2 = 8 from the end, and 10 - 3 = 7 for origin 3. Three bytes are then left for a buffer
  // of 32.
  EXPECT_EQ(layer().seek(h, 2, SeekStart), 2u);
  char buffer[32] = {};
  EXPECT_EQ(layer().read(h, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "234");
  EXPECT_EQ(layer().seek(h, -1, SeekCurrent), 4u);
  EXPECT_EQ(layer().seek(h, -2, SeekEnd), 8u);
  EXPECT_EQ(layer().seek(h, -3, 3), 7u);  // bit 1 wins: from the end
  EXPECT_EQ(layer().readLong(h, buffer, sizeof buffer), 3u);
  // Reading at the end of the file gives 0 bytes and is not an error.
  EXPECT_EQ(layer().read(h, buffer, sizeof buffer), 0);
  EXPECT_EQ(layer().lastError(), Code::kNone);

  // A negative offset from the start does not move the file.
  EXPECT_EQ(layer().seek(h, 5, SeekStart), 5u);
  // This failure returns the unchanged position, 5, so only the code tells it from a success. The
  // read that follows proves that the file did not move.
  EXPECT_EQ(layer().seek(h, -1, SeekStart), 5u);
  EXPECT_EQ(layer().lastError(), Code::kSeek);
  EXPECT_EQ(layer().read(h, buffer, 1), 1);
  EXPECT_EQ(buffer[0], '5');

  // Counts of 0 do no OS call.
  fault.clearCalls();
  EXPECT_EQ(layer().read(h, buffer, 0), 0);
  EXPECT_EQ(layer().readLong(h, buffer, 0), 0u);
  EXPECT_TRUE(fault.calls().empty());
  layer().close(h);
}

// A seek that would end beyond what 32 bits hold fails and leaves the file
// where it stood, whatever the origin.
TEST_F(FileLayerTest, AFailedSeekLeavesThePositionWhereItWas) {
  constexpr std::uint64_t kSize = (std::uint64_t{1} << 32) + 16;
  const Handle h = layer().create("big", AttrNormal);
  ASSERT_NE(h, kNoHandle);
  std::error_code error;
  fs::resize_file("big", kSize, error);  // sparse where the file system allows it
  if (error) GTEST_SKIP() << "no file of more than 4 GiB here: " << error.message();

  struct Case {
    std::uint32_t from;  // reached with two seeks from the start and the current place
    std::int32_t offset;
    std::uint16_t origin;
  };
  // The largest position that fits is 0xFFFFFFFF. From the end, offsets 0 and -8 give 2^32 + 16
  // and 2^32 + 8; 0xFFFFFFF0 + 0x10 is exactly 2^32, the first value that no longer fits.
  const Case cases[] = {
      {100, 0, SeekEnd},
      {100, -8, SeekEnd | SeekCurrent},
      {0xFFFFFFF0u, 0x10, SeekCurrent},
      {0xFFFFFFF0u, INT32_MAX, SeekCurrent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
    // Offsets are signed 32-bit values, so a high place takes two steps. 0xFFFFFFF0 is reached as
    // 0x7FFFFFFF and then 0x7FFFFFF1, while 100 is reached as 100 and then 0.
    const std::int32_t first =
        static_cast<std::int32_t>(std::min<std::uint32_t>(c.from, INT32_MAX));
    ASSERT_EQ(layer().seek(h, first, SeekStart), static_cast<std::uint32_t>(first));
    ASSERT_EQ(layer().seek(h, static_cast<std::int32_t>(c.from - first), SeekCurrent), c.from);
    EXPECT_EQ(layer().seek(h, c.offset, c.origin), 0u);
    EXPECT_EQ(layer().lastError(), Code::kInvalid);
    // A seek by 0 from the current place moves nothing and reports the position, which must still
    // be the one set before the failure.
    EXPECT_EQ(layer().seek(h, 0, SeekCurrent), c.from);
  }
  // A place below 4 GiB, counted from the end, is reached.
  EXPECT_EQ(layer().seek(h, INT32_MIN, SeekEnd), kSize - 0x80000000u);
  layer().close(h);
  fs::remove("big");
}

TEST_F(FileLayerTest, WriteOfNoBytesCutsTheFileAtThePosition) {
  const Handle h = layer().create("cut", AttrNormal);
  layer().write(h, "0123456789", 10);
  layer().seek(h, 4, SeekStart);
  EXPECT_EQ(layer().write(h, "", 0), 0);
  EXPECT_EQ(layer().lastError(), Code::kNone);
  EXPECT_EQ(fs::file_size("cut"), 4u);
  // The cut leaves the position at 4, the new end, so this byte directly follows "0123".
  EXPECT_EQ(layer().writeLong(h, "X", 1), 1u);
  layer().close(h);
  EXPECT_EQ(readBytes("cut"), "0123X");
}

TEST_F(FileLayerTest, WriteOfNoBytesExtendsWithZerosInSmallPieces) {
  const Handle h = layer().create("ext", AttrNormal);
  layer().write(h, "abcd", 4);
  EXPECT_EQ(layer().seek(h, 300, SeekStart), 300u);
  fault.clearCalls();
  EXPECT_EQ(layer().writeLong(h, "", 0), 0u);
  EXPECT_EQ(layer().lastError(), Code::kNone);
  std::int64_t zeros = 0;
  for (const auto& r : fault.calls()) {
    if (r.call != Call::kWriteFile) continue;
    // Field a holds the bytes asked for and b the bytes written. The gap from 4 to 300 is 296
    // bytes, which needs at least three pieces, for example 128 + 128 + 40.
    EXPECT_LE(r.a, 128);
    zeros += r.b;
  }
  EXPECT_EQ(zeros, 296);
  // The position is back where it was.
  EXPECT_EQ(layer().write(h, "Z", 1), 1);
  layer().close(h);
  const std::string bytes = readBytes("ext");
  // Stops the test on a wrong size, since bytes[300] is read below. 301 is 4 old bytes, 296 zeros
  // and the "Z".
  ASSERT_EQ(bytes.size(), 301u);
  EXPECT_EQ(bytes.substr(0, 4), "abcd");
  EXPECT_EQ(bytes.substr(4, 296), std::string(296, '\0'));
  EXPECT_EQ(bytes[300], 'Z');
}

TEST_F(FileLayerTest, CommitUsesAndGivesBackASlot) {
  const Handle h = layer().create("c", AttrNormal);
  layer().write(h, "abc", 3);
  fault.clearCalls();
  // Commit works by duplicating the OS handle and closing the duplicate, which takes a free slot
  // for the length of the call.
  layer().commit(h);
  EXPECT_EQ(layer().lastError(), Code::kNone);
  EXPECT_EQ(fault.count(Call::kDuplicateHandle), 1u);
  EXPECT_EQ(fault.count(Call::kCloseHandle), 1u);
  EXPECT_EQ(layer().open("c", ModeRead), h + 1);  // the slot it used is free again
}

TEST_F(FileLayerTest, CommitWithEverySlotTakenChangesNothingButTheCode) {
  const Handle h = layer().create("c", AttrNormal);
  layer().write(h, "abc", 3);
  const auto handles = fillSlots();
  // One less than the 47 slots free at the start, as h holds one of them.
  EXPECT_EQ(handles.size(), 46u);
  fault.clearCalls();
  layer().commit(h);
  EXPECT_EQ(layer().lastError(), Code::kTooManyOpen);
  // The duplicate the OS made was closed again; the table is as it was.
  ASSERT_EQ(fault.count(Call::kDuplicateHandle), 1u);
  ASSERT_EQ(fault.count(Call::kCloseHandle), 1u);
  // Field b of the duplicate call is the new OS handle. Matching it with the last close shows that
  // the duplicate was closed and not the file's own handle.
  EXPECT_EQ(fault.calls().back().handle, fault.calls().front().b);
  EXPECT_EQ(layer().open("c", ModeRead), kNoHandle);
  // The original handle still works and its position is still 3, so the byte is appended.
  EXPECT_EQ(layer().write(h, "d", 1), 1);
  layer().close(h);
  EXPECT_EQ(readBytes("c"), "abcd");
}

TEST_F(FileLayerTest, ExistsFindsFilesAndDirectoriesButNoWildcards) {
  writeBytes("file.dbf", "");
  fs::create_directory("folder");
  // A marker that has to survive all the queries below: exists answers through its return value
  // alone and leaves the code as it was, even for a missing file.
  layer().setLastError(77);
  EXPECT_TRUE(layer().exists("file.dbf"));
  EXPECT_TRUE(layer().exists("folder"));
  EXPECT_TRUE(layer().exists(".\\folder"));
  EXPECT_FALSE(layer().exists("missing.dbf"));
  // The pattern would match file.dbf, but it is not expanded.
  EXPECT_FALSE(layer().exists("*.dbf"));
  EXPECT_FALSE(layer().exists("file.db?"));
  EXPECT_FALSE(layer().exists(std::string(5000, 'a')));
  EXPECT_EQ(layer().lastError(), 77);
}

TEST_F(FileLayerTest, NamesEndAtNulAndOverlongNamesAreRefused) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL and the text after it in the string. A plain literal would end at
  // the NUL before the layer ever saw the rest.
  const Handle h = layer().create("short.dbf\0ignored"s, AttrNormal);
  ASSERT_NE(h, kNoHandle);
  layer().close(h);
  EXPECT_TRUE(fs::exists("short.dbf"));
  EXPECT_TRUE(layer().exists("short.dbf\0x"s));

  fault.clearCalls();
  const std::string overlong(1024, 'n');
  EXPECT_EQ(layer().create(overlong, AttrNormal), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kNotFound);
  EXPECT_EQ(layer().open(overlong, ModeRead), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kNotFound);
  EXPECT_EQ(layer().remove(overlong), -1);
  // The new name is checked before the OS is called, so the source file keeps its name.
  EXPECT_EQ(layer().rename("short.dbf", overlong), -1);
  EXPECT_EQ(layer().lastError(), Code::kNotFound);
  EXPECT_TRUE(fault.calls().empty());
  EXPECT_TRUE(fs::exists("short.dbf"));
}

TEST_F(FileLayerTest, RemoveAndRename) {
  writeBytes("a", "1");
  writeBytes("b", "2");
  // Rename does not replace an existing target. Both files stay, which lets the next rename use
  // "a" again.
  EXPECT_EQ(layer().rename("a", "b"), -1);
  EXPECT_EQ(layer().lastError(), Code::kExists);
  EXPECT_EQ(readBytes("b"), "2");
  EXPECT_EQ(layer().rename("a", "c"), 0);
  EXPECT_EQ(layer().lastError(), Code::kNone);
  EXPECT_EQ(readBytes("c"), "1");
  EXPECT_EQ(layer().remove("c"), 0);
  EXPECT_FALSE(fs::exists("c"));
  EXPECT_EQ(layer().remove("c"), -1);
  EXPECT_EQ(layer().lastError(), Code::kNotFound);
}

TEST_F(FileLayerTest, LocksConflictBetweenTwoOpens) {
  writeBytes("l", std::string(10, 'x'));
  const Handle first = layer().open("l", ModeReadWrite | ShareDenyNone);
  const Handle second = layer().open("l", ModeReadWrite | ShareDenyNone);
  // The range lies far past the end of the 10-byte file; a lock does not need bytes to exist
  // there.
  EXPECT_TRUE(layer().lockRange(first, 1000000, 1, LockRegion));
  EXPECT_FALSE(layer().lockRange(second, 1000000, 1, LockRegion));
  EXPECT_EQ(layer().lastError(), Code::kAccess);
  EXPECT_TRUE(layer().lockRange(first, 1000000, 1, UnlockRegion));
  EXPECT_TRUE(layer().lockRange(second, 1000000, 1, LockRegion));
  fault.clearCalls();
  // A mode that is neither lock nor unlock succeeds without doing anything.
  EXPECT_TRUE(layer().lockRange(second, 0, 1, 2));
  EXPECT_TRUE(fault.calls().empty());
}

// Read-only opens lock exclusively too; a second lock of a locked range,
// even through the same handle, and an unlock of a range that is not locked
// both fail with code 5.
TEST_F(FileLayerTest, LocksAreExclusiveWhateverTheAccess) {
  writeBytes("l", std::string(10, 'x'));
  const Handle first = layer().open("l", ModeRead | ShareDenyNone);
  const Handle second = layer().open("l", ModeRead | ShareDenyNone);
  ASSERT_TRUE(layer().lockRange(first, 0, 4, LockRegion));
  for (const Handle h : {first, second}) {
    // Bytes 2 to 5 overlap the locked bytes 0 to 3 only in part, and that is enough for a
    // conflict.
    EXPECT_FALSE(layer().lockRange(h, 2, 4, LockRegion)) << h;
    EXPECT_EQ(layer().lastError(), Code::kAccess);
  }
  // A lock can be released only through the handle that took it, and only as the exact range
  // taken: unlocking bytes 0 to 1 of 0 to 3 fails below.
  EXPECT_FALSE(layer().lockRange(second, 0, 4, UnlockRegion));
  EXPECT_EQ(layer().lastError(), Code::kAccess);
  EXPECT_FALSE(layer().lockRange(first, 0, 2, UnlockRegion));
  EXPECT_EQ(layer().lastError(), Code::kAccess);
  EXPECT_TRUE(layer().lockRange(first, 0, 4, UnlockRegion));
  EXPECT_TRUE(layer().lockRange(second, 2, 4, LockRegion));
  layer().close(first);
  layer().close(second);
}

TEST_F(FileLayerTest, HandlesOutsideTheTableOrFreeGiveBadHandle) {
  layer();
  fault.clearCalls();
  char buffer[4];
  // Covers a negative handle, a free slot inside the table, the first number past its 50 slots and
  // one far beyond.
  for (Handle h : {-1, 20, 50, 1000}) {
    SCOPED_TRACE(h);
    const auto expectBad = [&] {
      EXPECT_EQ(layer().lastError(), Code::kBadHandle);
      // Clears the code after each check; otherwise a call that failed to set it would pass on the
      // value left by the one before.
      layer().setLastError(0);
    };
    layer().close(h);
    expectBad();
    // Here 0 can also mean the end of the file, so a caller needs lastError() to tell the two
    // apart. The long forms have a failure value of their own.
    EXPECT_EQ(layer().read(h, buffer, 4), 0);
    expectBad();
    EXPECT_EQ(layer().readLong(h, buffer, 4), kLongFailure);
    expectBad();
    EXPECT_EQ(layer().write(h, "x", 1), 0);
    expectBad();
    EXPECT_EQ(layer().writeLong(h, "x", 1), kLongFailure);
    expectBad();
    EXPECT_EQ(layer().seek(h, 0, SeekEnd), 0u);
    expectBad();
    layer().commit(h);
    expectBad();
    EXPECT_FALSE(layer().lockRange(h, 0, 1, LockRegion));
    expectBad();
    layer().setDeviceMode(h, DeviceText);
    expectBad();
  }
  // The handle is checked against the table first, so none of these calls got as far as the OS.
  EXPECT_TRUE(fault.calls().empty());
}

}  // namespace
}  // namespace qn::files
