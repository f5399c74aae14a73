// Special files that POSIX systems have and the layer must not take: a FIFO
// named like a table is refused at once, in every open mode, without waiting
// for the other end and without holding a slot.
#include <filesystem>
#include <string>

#include "files/file_layer_test_fixture.h"
#include "gtest/gtest.h"
#include "testing/special_files.h"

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

TEST_F(FileLayerTest, AFifoNamedLikeATableIsRefusedAtOnce) {
  ASSERT_TRUE(test_support::makeFifo("A1.dbf"));
  test_support::Watchdog watchdog(20);
  layer();
  const std::uint16_t modes[] = {ModeRead | ShareDenyNone, ModeReadWrite | ShareDenyNone,
                                 ModeReadWrite | ShareExclusive, ModeWrite};
  for (const std::uint16_t mode : modes) {
    SCOPED_TRACE(mode);
    fault.clearCalls();
    EXPECT_EQ(layer().open("A1.dbf", mode), kNoHandle);
    // Read and read-write opens reach the FIFO and find a pipe; with no
    // reader, the system refuses a write-only open by itself.
    if (mode == ModeWrite) {
      EXPECT_NE(layer().lastError(), Code::kNone);
    } else {
      EXPECT_EQ(layer().lastError(), Code::kAccess);
    }
    EXPECT_EQ(fault.count(Call::kReadFile), 0u);
    expectEveryOpenedHandleClosed(fault);
  }
  fault.clearCalls();
  EXPECT_EQ(layer().create("A1.dbf", AttrNormal), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kAccess);
  EXPECT_EQ(fault.count(Call::kWriteFile), 0u);
  expectEveryOpenedHandleClosed(fault);
  EXPECT_TRUE(fs::is_fifo("A1.dbf"));

  // No slot is held: the next file takes the first free one.
  writeBytes("plain.dbf", "");
  EXPECT_EQ(layer().open("plain.dbf", ModeRead), 3);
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
