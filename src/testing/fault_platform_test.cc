/*
 * Drives a FaultPlatform wrapped around the system platform inside a fresh temporary directory, so
 * calls that go through act on actual files. Each test sets up failures, shortenings or fixed
 * answers where it needs them, makes calls, and then checks return values, call records and
 * sometimes the disk. A failure or shortening counts from the moment it is set up, so the order of
 * set-up and calls within a test matters.
 */
#include "testing/fault_platform.h"

#include <filesystem>
#include <string>

#include "gtest/gtest.h"
#include "platform/testing/system_platform.h"
#include "testing/temp_dir.h"

namespace qn::platform {
namespace {

class FaultPlatformTest : public ::testing::Test {
 protected:
  OsHandle make(const char* name) {
    return fault.createFile(name, kAccessRead | kAccessWrite, 0, Disposition::kCreateAlways,
                            kAttrNormal, true);
  }

  // Declared first, so the temporary directory is already current when the platforms are built and
  // is removed only after both are gone.
  test_support::TempDir dir;
  SystemPlatform posix;
  // Keeps a reference to posix, so it must stay declared after it.
  FaultPlatform fault{posix};
};

TEST_F(FaultPlatformTest, RecordsEveryCallWithItsOutcome) {
  const OsHandle h = make("a.txt");
  std::uint32_t done = 0;
  fault.writeFile(h, "hello", 5, &done);
  fault.closeHandle(h);
  fault.getFileAttributes("missing");
  fault.moveFile("a.txt", "b.txt");

  const auto& calls = fault.calls();
  // The records are create 0, write 1, close 2, attributes 3 and move 4. The indexes below rely on
  // this order, and even a lastError() call added in between would shift them.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].call, Call::kCreateFile);
  EXPECT_EQ(calls[0].text, "a.txt");
  EXPECT_EQ(calls[0].handle, h);
  EXPECT_EQ(calls[0].b, static_cast<std::int64_t>(Disposition::kCreateAlways));
  EXPECT_EQ(calls[1].call, Call::kWriteFile);
  EXPECT_EQ(calls[1].a, 5);
  EXPECT_EQ(calls[1].b, 5);
  EXPECT_TRUE(calls[1].ok);
  EXPECT_FALSE(calls[3].ok);
  EXPECT_EQ(calls[4].text, "a.txt|b.txt");
  EXPECT_EQ(fault.count(Call::kCloseHandle), 1u);
  EXPECT_STREQ(callName(Call::kCreateFile), "CreateFileA");
  EXPECT_STREQ(callName(Call::kWriteFile), "WriteFile");
  EXPECT_STREQ(callName(Call::kLastError), "GetLastError");
  fault.clearCalls();
  EXPECT_TRUE(fault.calls().empty());
}

TEST_F(FaultPlatformTest, FailsTheNthCallOfAKindWithoutAskingTheInner) {
  // Counting starts here: "one" is the first create and passes, "two" is the second and fails, and
  // "three" passes because the failure has been used up.
  fault.failCall(Call::kCreateFile, 2, Win32Error::kSharingViolation);
  const OsHandle first = make("one");
  EXPECT_NE(first, kInvalidHandle);
  EXPECT_EQ(make("two"), kInvalidHandle);
  EXPECT_EQ(fault.lastError(), Win32Error::kSharingViolation);
  // The missing file shows that the inner platform never saw the second create.
  EXPECT_FALSE(std::filesystem::exists("two"));
  EXPECT_NE(make("three"), kInvalidHandle);

  // A failed close leaves the handle open.
  fault.failCall(Call::kCloseHandle, 1, Win32Error::kInvalidHandle);
  EXPECT_FALSE(fault.closeHandle(first));
  std::uint32_t done = 0;
  EXPECT_TRUE(fault.writeFile(first, "x", 1, &done));
  EXPECT_TRUE(fault.closeHandle(first));
}

TEST_F(FaultPlatformTest, AnyKindCountsEveryCall) {
  fault.failCall(std::nullopt, 3, Win32Error::kDiskFull);
  EXPECT_EQ(fault.getFileAttributes("."), kAttrDirectory);
  EXPECT_EQ(fault.setHandleCount(50), 50u);
  // The third call of any kind, after the attributes and the handle count. The file does not
  // exist, so the delete would return false anyway; only the error tells the injected failure from
  // an ordinary one.
  EXPECT_FALSE(fault.deleteFile("nothing"));
  EXPECT_EQ(fault.lastError(), Win32Error::kDiskFull);
  // An inner failure afterwards gives the inner's error again.
  EXPECT_FALSE(fault.deleteFile("nothing"));
  EXPECT_EQ(fault.lastError(), Win32Error::kFileNotFound);
}

TEST_F(FaultPlatformTest, ShortensReadsAndWrites) {
  const OsHandle h = make("s.txt");
  fault.shortenCall(Call::kWriteFile, 1, 3);
  std::uint32_t done = 0;
  // Six bytes are asked for but three go through, so the file holds "abc".
  EXPECT_TRUE(fault.writeFile(h, "abcdef", 6, &done));
  EXPECT_EQ(done, 3u);
  std::uint32_t position = 0;
  // Back to the start, since the write left the position at 3 and the read would find nothing
  // there.
  fault.setFilePointer(h, 0, MoveMethod::kBegin, &position);
  fault.shortenCall(Call::kReadFile, 1, 2);
  char buffer[8];
  // Three bytes are available and eight are asked for, so a result of two can only come from the
  // limit.
  EXPECT_TRUE(fault.readFile(h, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "ab");
  fault.closeHandle(h);
}

TEST_F(FaultPlatformTest, FixedAnswers) {
  fault.setLocalTime(LocalTime{2025, 3, 4, 5, 6, 7});
  EXPECT_EQ(fault.localTime().year, 2025);
  EXPECT_EQ(fault.localTime().day, 4);
  fault.setEnv("QN_TR_LEVEL", "QN_TR_DEBUG");
  fault.setEnv("HOME", std::nullopt);
  EXPECT_EQ(fault.getEnv("QN_TR_LEVEL"), "QN_TR_DEBUG");
  EXPECT_EQ(fault.getEnv("HOME"), std::nullopt);
  fault.setInheritedBlock({1, 0, 0, 0});
  EXPECT_EQ(fault.inheritedBlock().size(), 4u);
  fault.setHandleCountAnswer(20);
  EXPECT_EQ(fault.setHandleCount(50), 20u);
  fault.setMessageBoxAnswer(1);
  EXPECT_EQ(fault.messageBox(0, "47", "Information", kMbIconInformation), 1);
  ASSERT_EQ(fault.boxes().size(), 1u);
  EXPECT_EQ(fault.boxes()[0].title, "Information");
  // Must come before exitProcess, which adds a record of its own and would then be the last one.
  EXPECT_EQ(fault.calls().back().text, "47");
  try {
    fault.exitProcess(4);
    FAIL() << "exitProcess returned";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, 4);
  }
  // The call is recorded even though it ended in an exception.
  EXPECT_EQ(fault.count(Call::kExitProcess), 1u);
}

}  // namespace
}  // namespace qn::platform
