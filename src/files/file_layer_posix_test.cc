// Special files that POSIX systems have: a FIFO named like a table is taken
// as a pipe, as Win32 takes one, without waiting for the other end, and no
// read of it waits; a failed open holds no slot.
#include <filesystem>
#include <string>

#include "files/file_layer_test_fixture.h"
#include "gtest/gtest.h"
#include "platform/testing/special_files.h"

namespace qn::files {
namespace {

// Every OS handle that an open or create handed out was closed again.
void expectEveryOpenedHandleClosed(const FaultPlatform& fault) {
  for (const auto& opened : fault.calls()) {
    if (opened.call != Call::kCreateFile || opened.handle == platform::kInvalidHandle) continue;
    bool closed = false;
    for (const auto& r : fault.calls())
      closed = closed || (r.call == Call::kCloseHandle && r.handle == opened.handle && r.ok);
    EXPECT_TRUE(closed) << "OS handle " << opened.handle;
  }
}

TEST_F(FileLayerTest, AFifoOpensAtOnceAndNoReadOfItWaits) {
  ASSERT_TRUE(test_support::makeFifo("A1.dbf"));
  test_support::Watchdog watchdog(20);
  layer();
  for (const std::uint16_t mode : {ModeRead | ShareDenyNone, ModeReadWrite | ShareExclusive}) {
    SCOPED_TRACE(mode);
    const Handle h = layer().open("A1.dbf", mode);
    ASSERT_EQ(h, 3);
    EXPECT_FALSE(layer().isDiskFile(h));
    char byte;
    layer().read(h, &byte, 1);  // nothing there: fails or reads nothing, at once
    layer().close(h);
    EXPECT_EQ(layer().lastError(), Code::kNone);
  }
  // With no reader, the system refuses a write-only open by itself, at once.
  fault.clearCalls();
  EXPECT_EQ(layer().open("A1.dbf", ModeWrite), kNoHandle);
  EXPECT_NE(layer().lastError(), Code::kNone);
  expectEveryOpenedHandleClosed(fault);
  EXPECT_TRUE(fs::is_fifo("A1.dbf"));

  // No slot is held: the next file takes the first free one.
  writeBytes("plain.dbf", "");
  EXPECT_EQ(layer().open("plain.dbf", ModeRead), 3);
  EXPECT_TRUE(layer().isDiskFile(3));
}

TEST_F(FileLayerTest, CharacterDevicesStillOpen) {
  const Handle h = layer().open("/dev/null", ModeReadWrite | ShareDenyNone);
  ASSERT_EQ(h, 3);
  char byte;
  EXPECT_EQ(layer().read(h, &byte, 1), 0);
  EXPECT_EQ(layer().write(h, "x", 1), 1);
  layer().close(h);
  EXPECT_EQ(layer().lastError(), Code::kNone);
}

}  // namespace
}  // namespace qn::files
