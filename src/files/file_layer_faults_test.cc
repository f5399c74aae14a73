// Every failing OS call of the file layer: the failure value, the mapped
// code, and what is kept.
#include <functional>
#include <string>

#include "files/file_layer_test_fixture.h"
#include "gtest/gtest.h"

namespace qn::files {
namespace {

// Each row of a table names one OS call, the error it is made to fail with and the code the layer
// must then report. The parameterized test prepares an open file, arms the fault, runs the row's
// lambda and checks the code, that the fault was met and that the handle still reads. A lambda
// must therefore leave the code of its failure in lastError when it returns. The tests after the
// table follow one failure or short result over several calls: which slot a failed close leaves
// taken, which code wins when no slot is free, and how a short write is counted.
struct FaultCase {
  const char* name;
  Call call;
  std::uint32_t osError;
  std::uint16_t code;
  // Runs the operation on a layer that has "f" (ten bytes) open as `h` at
  // position 5; true when the result is the operation's failure value.
  std::function<bool(FileLayer&, Handle h)> failed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase; without it a failing row would be printed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class FileLayerFaultTest : public FileLayerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FileLayerFaultTest, ReportsTheMappedCode) {
  const FaultCase& c = GetParam();
  const Handle h = layer().create("f", AttrNormal);
  // Ten bytes with the position at 5 give the rows that write nothing a tail to cut, and the first
  // byte '0' is what the last check reads back.
  ASSERT_EQ(layer().write(h, "0123456789", 10), 10);
  ASSERT_EQ(layer().seek(h, 5, SeekStart), 5u);
  // Forgets the calls of the set-up, so that the failures counted below belong to the row's own
  // operation.
  fault.clearCalls();
  fault.failCall(c.call, 1, c.osError);
  EXPECT_TRUE(c.failed(layer(), h));
  // Checked before the seek and read below, which are layer calls too and may set a new code.
  EXPECT_EQ(layer().lastError(), c.code);
  std::size_t failures = 0;
  // An operation could fail for some other reason and still give the expected result; exactly one
  // failed record of this call shows that the armed error was met, and met once.
  for (const auto& r : fault.calls()) failures += r.call == c.call && !r.ok;
  EXPECT_EQ(failures, 1u) << "the failure was not met";
  // The handle still works, and the file holds what it held (or more).
  char byte = 0;
  // This also proves the slot usable after the row whose close fails.
  EXPECT_EQ(layer().seek(h, 0, SeekStart), 0u);
  EXPECT_EQ(layer().read(h, &byte, 1), 1);
  EXPECT_EQ(byte, '0');
}

// The operation matters as well as the error: 110 gives kExists from a create but kNotFound from
// an open. A write of no bytes sets the file's length to the position, so the three Cut rows fail
// its size query, its position query and its setting of the end in turn.
const FaultCase kFaultCases[] = {
    {"CreateAccessDenied", Call::kCreateFile, 5, Code::kAccess,
     [](FileLayer& l, Handle) { return l.create("g", AttrNormal) == kNoHandle; }},
    {"CreateOpenFailedCountsAsExists", Call::kCreateFile, 110, Code::kExists,
     [](FileLayer& l, Handle) { return l.create("g", AttrNormal) == kNoHandle; }},
    {"OpenOpenFailedCountsAsNotFound", Call::kCreateFile, 110, Code::kNotFound,
     [](FileLayer& l, Handle) { return l.open("f", ModeRead) == kNoHandle; }},
    {"OpenSharingViolation", Call::kCreateFile, 32, Code::kAccess,
     [](FileLayer& l, Handle) { return l.open("f", ModeRead) == kNoHandle; }},
    {"OpenTooManyFilesOfTheOs", Call::kCreateFile, 4, Code::kTooManyOpen,
     [](FileLayer& l, Handle) { return l.open("f", ModeRead) == kNoHandle; }},
    {"OpenUnlistedErrorIsInvalid", Call::kCreateFile, 999, Code::kInvalid,
     [](FileLayer& l, Handle) { return l.open("f", ModeRead) == kNoHandle; }},
    {"CloseKeepsTheSlot", Call::kCloseHandle, 6, Code::kBadHandle,
     [](FileLayer& l, Handle h) {
       // No result of close is looked at; the code, and the seek and read after the lambda, decide
       // this row.
       l.close(h);
       return true;
     }},
    {"Read", Call::kReadFile, 30, Code::kInvalid,
     [](FileLayer& l, Handle h) {
       char b[4];
       return l.read(h, b, 4) == 0;
     }},
    {"ReadLong", Call::kReadFile, 5, Code::kAccess,
     [](FileLayer& l, Handle h) {
       char b[4];
       // The long form has a failure value of its own, while read answers 0, which is also its
       // answer at the end of the data.
       return l.readLong(h, b, 4) == kLongFailure;
     }},
    {"WriteDiskFull", Call::kWriteFile, 112, Code::kNoSpace,
     [](FileLayer& l, Handle h) { return l.write(h, "ab", 2) == 0; }},
    {"WriteLongWriteProtect", Call::kWriteFile, 19, 30,
     [](FileLayer& l, Handle h) { return l.writeLong(h, "ab", 2) == kLongFailure; }},
    {"Seek", Call::kSetFilePointer, 6, Code::kBadHandle,
     [](FileLayer& l, Handle h) { return l.seek(h, 1, SeekCurrent) == 0; }},
    {"NegativeSeekWhosePositionQueryFails", Call::kSetFilePointer, 87, Code::kInvalid,
     [](FileLayer& l, Handle h) { return l.seek(h, -1, SeekStart) == 0; }},
    {"CommitDuplicate", Call::kDuplicateHandle, 8, Code::kNoMemory,
     [](FileLayer& l, Handle h) {
       l.commit(h);
       return true;
     }},
    {"CutSize", Call::kGetFileSize, 5, Code::kAccess,
     [](FileLayer& l, Handle h) { return l.writeLong(h, "", 0) == kLongFailure; }},
    {"CutPosition", Call::kSetFilePointer, 6, Code::kBadHandle,
     [](FileLayer& l, Handle h) { return l.write(h, "", 0) == 0; }},
    {"CutEnd", Call::kSetEndOfFile, 5, Code::kAccess,
     [](FileLayer& l, Handle h) { return l.writeLong(h, "", 0) == kLongFailure; }},
    {"ExtendZeroFill", Call::kWriteFile, 112, Code::kNoSpace,
     [](FileLayer& l, Handle h) {
       // Position 500 lies 490 bytes past the end, so the write of no bytes must lengthen the
       // file, and the zeros written into that gap are the WriteFile call that fails.
       l.seek(h, 500, SeekStart);
       const bool failed = l.writeLong(h, "", 0) == kLongFailure;
       // The position is put back all the same.
       const auto code = l.lastError();
       // Moving by 0 from the current position only asks where it is. The seek may replace the
       // code, so the failure's code is saved before it and restored after it for the check in the
       // test body.
       const bool back = l.seek(h, 0, SeekCurrent) == 500;
       l.setLastError(code);
       return failed && back;
     }},
    {"Lock", Call::kLockFile, 33, Code::kAccess,
     [](FileLayer& l, Handle h) { return !l.lockRange(h, 0, 1, LockRegion); }},
    {"Unlock", Call::kUnlockFile, 158, Code::kAccess,
     [](FileLayer& l, Handle h) { return !l.lockRange(h, 0, 1, UnlockRegion); }},
    {"Remove", Call::kDeleteFile, 32, Code::kAccess,
     [](FileLayer& l, Handle) { return l.remove("f") == -1 && fs::exists("f"); }},
    {"Rename", Call::kMoveFile, 17, 22,
     [](FileLayer& l, Handle) { return l.rename("f", "g") == -1 && !fs::exists("g"); }},
    {"MakeDirectory", Call::kCreateDirectory, 112, Code::kNoSpace,
     [](FileLayer& l, Handle) { return !l.makeDirectory("d") && !fs::exists("d"); }},
    {"ChangeDirectory", Call::kSetCurrentDirectory, 5, Code::kAccess,
     [](FileLayer& l, Handle) {
       const fs::path before = fs::current_path();
       // Made through the standard library, not the layer, so the folder exists and the armed
       // error is the one reason for the change to fail.
       fs::create_directory("d");
       return !l.changeDirectory("d") && fs::current_path() == before;
     }},
    {"RemoveDirectory", Call::kRemoveDirectory, 32, Code::kAccess,
     [](FileLayer& l, Handle) {
       // An empty folder could be removed, so the refusal comes from the armed error alone.
       fs::create_directory("d");
       return !l.removeDirectory("d") && fs::is_directory("d");
     }},
    {"CurrentDirectory", Call::kCurrentDirectory, 8, Code::kNoMemory,
     [](FileLayer& l, Handle) { return l.currentDirectory().empty(); }},
    {"CurrentDrive", Call::kCurrentDirectory, 5, Code::kAccess,
     [](FileLayer& l, Handle) { return l.currentDrive() == '\0'; }},
};

// The row names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(AllCalls, FileLayerFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A close that the system refuses for an unknown handle keeps the slot. One
// that fails for another reason (a write-back error, a quota) has closed the
// handle all the same: the slot is free, and the next open, which the system
// may give the same handle, takes it alone. So it is for the close of a
// commit's duplicate, which holds the free slot only when it stays open.
TEST_F(FileLayerTest, AFailedCloseKeepsTheSlotOnlyForAnUnknownHandle) {
  writeBytes("f", "abc");
  const struct {
    std::uint32_t error;
    std::uint16_t code;
    bool kept;
  } cases[] = {{Win32Error::kInvalidHandle, Code::kBadHandle, true},
               {Win32Error::kDiskFull, Code::kNoSpace, false}};
  for (const bool commit : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.error << (commit ? " commit" : " close"));
      const Handle h = layer().open("f", ModeRead);
      fault.failCall(Call::kCloseHandle, 1, c.error);
      // The slot that the failed close leaves taken, if any.
      const Handle left = commit ? h + 1 : h;
      if (commit)
        layer().commit(h);
      else
        layer().close(h);
      EXPECT_EQ(layer().lastError(), c.code);
      const Handle next = layer().open("f", ModeRead);
      EXPECT_EQ(next, c.kept ? left + 1 : left);
      layer().close(next);
      if (c.kept) layer().close(left);
      if (commit) layer().close(h);
      EXPECT_EQ(layer().lastError(), Code::kNone);
    }
  }
}

TEST_F(FileLayerTest, FailedCloseAfterAnOpenWithoutSlotStillFails) {
  writeBytes("f", "");
  fillSlots();
  // A failed close with this error gives kBadHandle elsewhere; here the lack of a slot must remain
  // the reported reason.
  fault.failCall(Call::kCloseHandle, 1, Win32Error::kInvalidHandle);
  EXPECT_EQ(layer().open("f", ModeRead), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kTooManyOpen);
}

TEST_F(FileLayerTest, ShortWriteReportsTheBytesWritten) {
  const Handle h = layer().create("s", AttrNormal);
  // The OS write succeeds with 2 of the 6 bytes. The layer passes that count on without an error
  // and does not write the other 4 itself, so the file ends as "ab".
  fault.shortenCall(Call::kWriteFile, 1, 2);
  EXPECT_EQ(layer().write(h, "abcdef", 6), 2);
  EXPECT_EQ(layer().lastError(), Code::kNone);
  layer().close(h);
  EXPECT_EQ(readBytes("s"), "ab");
}

}  // namespace
}  // namespace qn::files
