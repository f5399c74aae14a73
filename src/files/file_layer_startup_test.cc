// The slot table at start-up (inherited descriptor block, handle count) and
// the text mode of slots.
#include <cstring>
#include <string>
#include <vector>

#include "files/file_layer_test_fixture.h"
#include "gtest/gtest.h"

namespace qn::files {
namespace {

using platform::OsHandle;

// Made-up start-up answers, an inherited block or a handle count, are given to the platform, and
// the slot table built from them is checked through the layer's own calls. The answers must be set
// before the first use of layer(), because the table is filled when the layer is built. blockOf
// lays entries out as bytes, and osOpen supplies real handles for them. The last test needs no
// block: it switches an ordinary slot between text and binary mode.
struct Entry {
  std::uint8_t flag;
  OsHandle handle;
};

// An inherited descriptor block: count, flags, handles, little-endian.
std::vector<std::uint8_t> blockOf(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> block;
  const auto count = static_cast<std::uint32_t>(entries.size());
  for (int b = 0; b < 4; ++b) block.push_back(static_cast<std::uint8_t>(count >> (8 * b)));
  // The flags of all entries come before the first handle, hence two loops. With 8-byte handles,
  // three entries take 4 + 3 + 24 = 31 bytes.
  for (const Entry& e : entries) block.push_back(e.flag);
  for (const Entry& e : entries) {
    const auto raw = static_cast<std::uint64_t>(e.handle);
    for (std::size_t b = 0; b < sizeof(OsHandle); ++b)
      block.push_back(static_cast<std::uint8_t>(raw >> (8 * b)));
  }
  return block;
}

class FileLayerStartupTest : public FileLayerTest {
 protected:
  // Opens below the layer and the fault recorder, since a call of layer() here would build the
  // slot table before the block is set.
  OsHandle osOpen(const char* name) {
    return posix.createFile(name, platform::kAccessRead | platform::kAccessWrite,
                            platform::kShareRead | platform::kShareWrite,
                            platform::Disposition::kOpenExisting, 0, false);
  }
};

TEST_F(FileLayerStartupTest, InheritedBlockGivesTheFirstSlots) {
  writeBytes("text", "a\r\nb\x1axyz");
  writeBytes("append", "start");
  writeBytes("device", "");
  const OsHandle text = osOpen("text");
  const OsHandle append = osOpen("append");
  const OsHandle device = osOpen("device");
  fault.setInheritedBlock(blockOf({{0x80, text}, {0x20, append}, {0x40, device}}));

  // The entries fill slots 0 to 2 in their order, so the first free one is 3, and the standard
  // handles are not asked for.
  EXPECT_EQ(layer().create("next", AttrNormal), 3);
  EXPECT_EQ(fault.count(Call::kGetStdHandle), 0u);

  // Slot 0 is in text mode: CR LF reads as LF, Ctrl-Z ends the data until
  // the next seek.
  char buffer[16] = {};
  EXPECT_EQ(layer().read(0, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "a\nb");
  EXPECT_EQ(layer().read(0, buffer, sizeof buffer), 0);
  // Ctrl-Z is the byte at offset 4, so 5 is the first byte after it.
  EXPECT_EQ(layer().seek(0, 5, SeekStart), 5u);
  EXPECT_EQ(layer().read(0, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "xyz");

  // Slot 1 appends wherever the position stands.
  layer().seek(1, 0, SeekStart);
  // Written at position 0 without append mode, the file would read "+endt".
  EXPECT_EQ(layer().write(1, "+end", 4), 4);
  EXPECT_EQ(readBytes("append"), "start+end");

  // Inherited slots do not keep their OS handles: close closes them.
  fault.clearCalls();
  for (Handle h : {0, 1, 2}) layer().close(h);
  EXPECT_EQ(fault.count(Call::kCloseHandle), 3u);
  EXPECT_EQ(layer().lastError(), Code::kNone);
}

TEST_F(FileLayerStartupTest, InheritedBlockTakesAtMostTheCapacity) {
  // Sixty entries exceed the limit of 50 slots. Those that fit count as taken even with an invalid
  // handle and no flag, so the create finds no room.
  std::vector<Entry> entries(60, Entry{0, platform::kInvalidHandle});
  fault.setInheritedBlock(blockOf(entries));
  EXPECT_EQ(layer().create("x", AttrNormal), kNoHandle);
  EXPECT_EQ(layer().lastError(), Code::kTooManyOpen);
}

TEST_F(FileLayerStartupTest, BlocksOfTheWrongLengthAreNoBlocks) {
  std::vector<std::uint8_t> longer = blockOf({{0, 7}, {0, 8}});
  longer.push_back(0);
  std::vector<std::uint8_t> shorter = blockOf({{0, 7}, {0, 8}});
  shorter.pop_back();
  std::vector<std::uint8_t> hugeCount = blockOf({{0, 7}});
  hugeCount[0] = hugeCount[1] = hugeCount[2] = hugeCount[3] = 0xFF;
  // One byte too many, one too few, a count far beyond the data, a block shorter than its count
  // field, and no bytes at all.
  const std::vector<std::uint8_t> cases[] = {longer, shorter, hugeCount, {1, 0, 0}, {}};
  for (const auto& block : cases) {
    SCOPED_TRACE(block.size());
    // The block is read when a layer is built, so each case needs its own platform and layer.
    platform::SystemPlatform inner;
    FaultPlatform fake(inner);
    fake.setInheritedBlock(block);
    FileLayer local(fake);
    // Without a usable block the three standard handles are asked for and take slots 0 to 2.
    EXPECT_EQ(fake.count(Call::kGetStdHandle), 3u);
    writeBytes("f", "");
    EXPECT_EQ(local.open("f", ModeRead), 3);
  }
}

TEST_F(FileLayerStartupTest, AnEmptyBlockLeavesEverySlotFree) {
  // A count of zero in four bytes is a valid block, unlike no bytes at all: the standard handles
  // get no slots, and the first create gets 0.
  fault.setInheritedBlock(blockOf({}));
  EXPECT_EQ(layer().create("x", AttrNormal), 0);
}

TEST_F(FileLayerStartupTest, CapacityIsTheSmallerOfFiftyAndTheHandleCount) {
  fault.setHandleCountAnswer(10);
  EXPECT_EQ(layer().slotCapacity(), 10);
  // Ten slots less the three standard ones leave 7; the slots are 0 to 9, so 10 is the first bad
  // handle.
  EXPECT_EQ(fillSlots().size(), 7u);
  layer().close(10);
  EXPECT_EQ(layer().lastError(), Code::kBadHandle);

  platform::SystemPlatform inner;
  FaultPlatform generous(inner);
  generous.setHandleCountAnswer(200);
  EXPECT_EQ(FileLayer(generous).slotCapacity(), 50);
}

TEST_F(FileLayerTest, TextModeTranslatesLineEnds) {
  const Handle h = layer().create("t", AttrNormal);
  layer().setDeviceMode(h, DeviceText);
  EXPECT_EQ(layer().lastError(), Code::kNone);
  const std::string lines = "one\ntwo\n" + std::string(600, '\n');
  // The result counts the caller's 608 bytes, not the 1210 that reach the file once each LF has
  // become CR LF.
  EXPECT_EQ(layer().writeLong(h, lines.data(), static_cast<std::uint32_t>(lines.size())),
            lines.size());
  std::string expected = "one\r\ntwo\r\n";
  for (int i = 0; i < 600; ++i) expected += "\r\n";
  EXPECT_EQ(readBytes("t"), expected);

  layer().seek(h, 0, SeekStart);
  char buffer[10] = {};
  // Ten bytes of the file shrink to eight, and the read is not topped up, so a short count in text
  // mode does not mean the end of the file.
  EXPECT_EQ(layer().read(h, buffer, 10), 8);
  EXPECT_EQ(std::string(buffer, 8), "one\ntwo\n");

  layer().setDeviceMode(h, 3);
  EXPECT_EQ(layer().lastError(), Code::kInvalid);
  layer().setDeviceMode(h, DeviceBinary);
  layer().seek(h, 0, SeekStart);
  EXPECT_EQ(layer().read(h, buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "one\r\n");
  layer().close(h);
}

}  // namespace
}  // namespace qn::files
