/*
 * Drives DBUSEAREA against table files on disk and checks what it leaves behind: the area, its
 * number and alias, the parsed header and fields, the raised errors and the free slots of the file
 * layer. Files come either from createTable or from the byte builders below, which can make
 * headers that no create would write. A test queues the hook's answers and arms file faults before
 * the open, because the open consumes both while it runs. After a failure the checks come back to
 * one rule: the area is released with its alias and handles, unless the hook's quit unwound the
 * run and left it for closeAll.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tables/table_test_fixture.h"

namespace qn::tables {
namespace {

using core::Value;
using platform::Win32Error::kDiskFull;
using testing::Answer;
using testing::hexBytes;
using testing::hookState;
using testing::testFields;

// Where the memo header holds its stamp.
constexpr std::size_t kMemoStampAt = 8;

// One 32-byte field descriptor.
std::string descriptor(const std::string& name, char type, unsigned length, unsigned decimals) {
  // The fill with zero bytes ends a short name and leaves the bytes no test sets at zero. The type
  // goes in after the name, so byte 11 holds the type even if a name were long enough to reach it.
  std::string d(32, '\0');
  name.copy(d.data(), std::min(name.size(), d.size()));
  d[11] = type;
  d[16] = static_cast<char>(length);
  // For a C field this byte is the high half of the length: 0x2C with decimals 0x01 gives 0x012C,
  // a width of 300. Callers use that to build wide character fields.
  d[17] = static_cast<char>(decimals);
  return d;
}

// A table file: header with `version` and a headerLength for the
// descriptors given, the descriptors, 0x0D 0x00, `records` and 0x1A.
std::string tableFile(char version, const std::vector<std::string>& descriptors,
                      std::uint32_t recordCount = 0, const std::string& records = "") {
  std::string header(32, '\0');
  // The bytes after the version are the date of the last update, with the year counted from 1900:
  // 0x7D is 125, so the date reads 2025-03-07.
  header[0] = version;
  header[1] = 0x7D;
  header[2] = 3;
  header[3] = 7;
  // The count is stored low byte first whatever the host's byte order: 2 becomes 02 00 00 00.
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>((recordCount >> (8 * i)) & 0xFF);
  // The header block is 32 bytes, 32 for each descriptor and 2 for the terminator. One descriptor
  // gives 66, and seven give the 258 that the first test expects of a created table.
  const std::size_t headerLength = 32 + 32 * descriptors.size() + 2;
  header[8] = static_cast<char>(headerLength & 0xFF);
  header[9] = static_cast<char>(headerLength >> 8);
  header[10] = 0x55;  // a record length that the reader must not trust
  std::string out = header;
  for (const std::string& d : descriptors) out += d;
  // The explicit length of 2 keeps the zero byte after 0x0D; built from the bare literal, the
  // string would stop there and the records would start one byte before headerLength says.
  return out + std::string("\x0D\x00", 2) + records + "\x1A";
}

// Adds to the table fixture the lookups and the corruption check that several tests share. The
// checks expect area numbers from 1 and a lowest free slot of 4 whenever no table is open.
class DbUseAreaTest : public testing::TableFixture {
 protected:
  // The area's open data file name and its alias entry's name.
  static std::string dataFileOf(const WorkArea& area) {
    return std::string(area.table.dataFileName);
  }
  std::string aliasOf(const WorkArea& area) {
    return std::string(aliasRegistry().nameOf(area.alias));
  }

  // Expects `launches` raises of the same corruption error, one for each try, so a test that
  // answers Retry and then Default passes 2. The ASSERT leaves only this helper, not the calling
  // test, so the caller's next steps still run after a mismatch.
  void expectOneCorruption(const std::string& file, std::size_t launches = 1) {
    ASSERT_EQ(raised().size(), launches) << file;
    for (std::size_t i = 0; i < launches; ++i) {
      const testing::Raised& r = raised()[i];
      EXPECT_EQ(r.genCode, 32) << file;
      EXPECT_EQ(r.subCode, 1012) << file;
      EXPECT_EQ(r.description, "Corruption detected") << file;
      EXPECT_EQ(r.subSystem, "DBFCDX") << file;
      EXPECT_EQ(r.fileName, file) << file;
      EXPECT_EQ(r.flags, errors::ErrorFlags::CanRetry | errors::ErrorFlags::CanDefault) << file;
      // The try counter starts at 0 and grows by one with each Retry, so it equals the position in
      // the list of raises.
      EXPECT_EQ(r.tries, i) << file;
    }
    // The area is closed and released, its slot and its alias are free.
    EXPECT_TRUE(areaNumbers().empty()) << file;
    // Slot 4 free again means that the failed open gave back both the data file's handle and any
    // memo file's handle.
    EXPECT_EQ(lowestFreeSlot(), 4) << file;
  }
};

TEST_F(DbUseAreaTest, OpensTheTestTableInANewAreaOnThePhantomRecord) {
  createTable("A1.dbf", testFields());
  // Forgets the file calls of the create, so that call 0 below is the open's own first call.
  fault_.clearCalls();
  Outcome out = openTable("A1");
  ASSERT_FALSE(out.unwound);
  EXPECT_TRUE(out.result.isNil());
  EXPECT_TRUE(raised().empty());
  WorkArea* area = workAreas().current();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->number, 1);
  EXPECT_EQ(dataFileOf(*area), "A1.dbf");
  EXPECT_EQ(aliasOf(*area), "A1");
  EXPECT_EQ(aliasArea("A1"), 1);
  const TableState& t = area->table;
  EXPECT_TRUE(t.shared);
  EXPECT_FALSE(t.readOnly);
  EXPECT_EQ(t.headerLength, 258);
  // The record length counts the deletion mark in byte 0 besides the seven fields; field offsets
  // count from that byte too.
  EXPECT_EQ(t.recordLength, 86u);
  EXPECT_EQ(t.recordCount, 0u);
  EXPECT_EQ(t.lastUpdate.year, 2025);
  EXPECT_EQ(t.lastUpdate.month, 3);
  EXPECT_EQ(t.lastUpdate.day, 7);
  ASSERT_EQ(t.fields.size(), 7u);
  EXPECT_EQ(t.fieldName(4), "TOTAMTSECT");
  EXPECT_EQ(t.fields[4].type, 'N');
  EXPECT_EQ(t.fields[4].length, 16);
  EXPECT_EQ(t.fields[4].decimals, 3);
  EXPECT_EQ(t.fields[4].offset, 38u);
  // An empty shared table stands at the top and at the end at once.
  EXPECT_EQ(area->recordNumber, 1u);
  EXPECT_TRUE(area->atTop);
  EXPECT_TRUE(area->atEnd);
  EXPECT_TRUE(area->bufferValid);
  EXPECT_FALSE(area->deleted);
  // The phantom record is blank throughout, its deletion mark included, which agrees with
  // `deleted` being false.
  EXPECT_EQ(std::string(t.recordBuffer.begin(), t.recordBuffer.end()), std::string(86, ' '));
  // Read-write, deny none.
  ASSERT_FALSE(fileCalls().empty());
  EXPECT_EQ(fileCalls()[0].call, platform::Call::kCreateFile);
  EXPECT_EQ(fileCalls()[0].a, platform::kAccessRead | platform::kAccessWrite);
}

// Every descriptor becomes its field, on either side of the 16 whose block
// is read in place.
TEST_F(DbUseAreaTest, EveryDescriptorBecomesItsField) {
  // 2046 is the most fields a 16-bit header length can describe: 32 + 32 * 2046 + 2 is 65506,
  // while one more descriptor would make 65538.
  for (std::size_t n : {1u, 16u, 17u, 2046u}) {
    std::vector<testing::Def> defs;
    // The widths run from 1 to 30 and start over, so neighbouring fields differ and a descriptor
    // read from the wrong place shows up as a wrong length. With 2046 fields the record still
    // stays below 65535 bytes.
    for (std::size_t i = 0; i < n; ++i)
      defs.push_back({"f" + std::to_string(i), "C", static_cast<double>(i % 30 + 1), 0});
    const std::string name = "W" + std::to_string(n);
    ASSERT_FALSE(createTable(name + ".dbf", defs).unwound) << n;
    ASSERT_FALSE(openTable(name).unwound) << n;
    EXPECT_TRUE(raised().empty()) << n;
    const WorkArea* area = workAreas().current();
    ASSERT_NE(area, nullptr) << n;
    ASSERT_EQ(area->table.fields.size(), n);
    // Fields start after the deletion mark. Widths 1, 2 and 3 therefore give offsets 1, 2 and 4,
    // and the offset past the last field is the record length.
    std::uint32_t offset = 1;
    for (std::size_t i = 0; i < n; ++i) {
      const Field& f = area->table.fields[i];
      // The names were given as f0, f1 and so on; they are expected in upper case.
      EXPECT_EQ(area->table.fieldName(i), "F" + std::to_string(i)) << n;
      EXPECT_EQ(f.length, i % 30 + 1) << n << " " << i;
      EXPECT_EQ(f.offset, offset) << n << " " << i;
      offset += f.length;
    }
    EXPECT_EQ(area->table.recordLength, offset) << n;
  }
}

// Two paths are covered: a new area fills the gap left by a released one, and an open without a
// new area reuses the current number.
TEST_F(DbUseAreaTest, NewAreaTakesTheLowestFreeNumber) {
  for (const char* name : {"T1", "T2", "T3", "T4", "T5"}) createTable(name, testFields());
  for (const char* name : {"T1", "T2", "T3", "T4"}) openTable(name);
  ASSERT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1, 2, 3, 4}));
  // Releasing works on the current area, so area 3 must be selected first. This leaves 1, 2 and 4
  // in use and makes 3 the lowest free number.
  ASSERT_TRUE(workAreas().selectNumber(3));
  workAreas().releaseCurrent();
  EXPECT_EQ(aliasArea("T3"), 0);
  openTable("T5");
  EXPECT_EQ(workAreas().currentNumber(), 3);
  EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(aliasArea("T5"), 3);

  // Without a new area, the table of the current area is closed first and
  // the new one takes its number.
  use({Value(), Value(), Value::text("T3")});
  EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1, 2, 3, 4}));
  // T5 loses its alias because its area was closed to make room for T3, although both tables used
  // number 3.
  EXPECT_EQ(aliasArea("T5"), 0);
  EXPECT_EQ(aliasArea("T3"), 3);
  EXPECT_FALSE(workAreas().current()->table.shared);  // exclusive setting on
  EXPECT_TRUE(raised().empty());
}

// The extension is added only when the file part has none. A trailing dot counts as an extension,
// so "A3." stays as it is, while a leading dot does not, so ".hidden" becomes ".hidden.dbf". The
// alias is the file part without directory and extension, in upper case.
TEST_F(DbUseAreaTest, FileNamesAndTheAliasesTakenFromThem) {
  std::filesystem::create_directory("data");
  const struct {
    const char* given;
    const char* opened;
    const char* onDisk;
    const char* alias;
  } cases[] = {
      {"A1", "A1.dbf", "A1.dbf", "A1"},
      {"data\\A1", "data\\A1.dbf", "data/A1.dbf", "A1"},
      {"data/a2", "data/a2.dbf", "data/a2.dbf", "A2"},
      {"A1.old", "A1.old", "A1.old", "A1"},
      {"A3.", "A3.", "A3.", "A3"},
      {".hidden", ".hidden.dbf", ".hidden.dbf", ".HIDDEN"},
  };
  for (const auto& c : cases) {
    // The file is written under its onDisk path, which uses a forward slash even where the name
    // given to the command has a backslash; the open has to map one to the other.
    writeBytes(c.onDisk, tableFile(0x03, {descriptor("F", 'C', 1, 0)}));
    raised().clear();
    Outcome out = use({Value::logical(true), Value(), Value::text(c.given)});
    ASSERT_FALSE(out.unwound) << c.given;
    ASSERT_TRUE(raised().empty()) << c.given;
    WorkArea* area = workAreas().current();
    ASSERT_NE(area, nullptr) << c.given;
    EXPECT_EQ(dataFileOf(*area), c.opened) << c.given;
    EXPECT_EQ(aliasOf(*area), c.alias) << c.given;
    // Three of the cases take the alias A1, so each area must be gone before the next case opens
    // its table.
    workAreas().releaseCurrent();
  }
}

// Subcode 1005 comes from the check of the name, which runs before an area is inserted. Subcode
// 1015 comes from the insertion, which yields no area for an unknown driver. Neither path reaches
// the driver's open, so A1 need not exist.
TEST_F(DbUseAreaTest, ArgumentErrors) {
  std::filesystem::create_directory("data");
  const struct {
    const char* what;
    std::vector<Value> args;
    std::uint16_t subCode;
  } cases[] = {
      {"no arguments", {}, 1005},
      {"empty name", {Value::logical(true), Value(), Value::text("")}, 1005},
      {"name not a text", {Value::logical(true), Value(), Value::integer(1)}, 1005},
      {"empty file part", {Value::logical(true), Value(), Value::text("data/")}, 1005},
      {"unknown driver", {Value::logical(true), Value::text("nosuch"), Value::text("A1")}, 1015},
  };
  for (const auto& c : cases) {
    raised().clear();
    expectCommandError(use(c.args), 1, c.subCode, "DBUSEAREA", c.what);
    // The command returns before or at the insertion, so no half-made area may be in the list.
    EXPECT_TRUE(areaNumbers().empty()) << c.what;
  }
}

TEST_F(DbUseAreaTest, MissingFileIsAnOpenErrorWithItsRetryProtocol) {
  // Two answers mean two raises: Retry tries the open again and raises with tries 1, then Default
  // gives up and the command releases the area.
  answer({Answer::kRetry, Answer::kDefault});
  Outcome out = openTable("NOFILE");
  EXPECT_FALSE(out.unwound);
  ASSERT_EQ(raised().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const testing::Raised& r = raised()[i];
    EXPECT_EQ(r.genCode, 21);
    EXPECT_EQ(r.subCode, 1001);
    EXPECT_EQ(r.description, "Open error");
    EXPECT_EQ(r.subSystem, "DBFCDX");
    EXPECT_EQ(r.severity, 2);
    EXPECT_EQ(r.fileName, "NOFILE.dbf");
    EXPECT_EQ(r.operation, "");
    EXPECT_EQ(r.flags, 5u);
    EXPECT_EQ(r.tries, i);
  }
  EXPECT_TRUE(areaNumbers().empty());
  EXPECT_EQ(aliasArea("NOFILE"), 0);

  // A file that appears between tries is opened.
  raised().clear();
  // Runs after the error is raised and before the answer is given, so the file exists by the time
  // Retry opens it again.
  hookState().beforeAnswer = [] {
    writeBytes("LATE.dbf", tableFile(0x03, {descriptor("F", 'L', 1, 0)}));
  };
  answer({Answer::kRetry});
  out = openTable("LATE");
  EXPECT_FALSE(out.unwound);
  EXPECT_EQ(raised().size(), 1u);
  EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1}));
  // The hook would otherwise write LATE.dbf again at the next raise.
  hookState().beforeAnswer = nullptr;
}

// The 48th table of the test run: no free slot in the file layer.
TEST_F(DbUseAreaTest, NoFreeSlotIsAnOpenErrorWithCode4) {
  // The table is created first because creating it needs a free slot itself, and the loop below
  // uses them all up.
  createTable("A1.dbf", testFields());
  std::vector<files::Handle> held;
  // Creates slot0, slot1 and so on until the layer refuses; the refused attempt is not kept, so
  // `held` has just the handles to close later.
  for (files::Handle h; (h = layer_.create("slot" + std::to_string(held.size()),
                                           files::AttrNormal)) != files::kNoHandle;)
    held.push_back(h);
  // Quit unwinds out of the driver's open, past the command's releaseCurrent. That is why the area
  // is still listed below, unlike after a Default.
  answer({Answer::kQuit});
  Outcome out = openTable("A1");
  EXPECT_TRUE(out.unwound);
  ASSERT_EQ(raised().size(), 1u);
  EXPECT_EQ(raised()[0].genCode, 21);
  EXPECT_EQ(raised()[0].fileName, "A1.dbf");
  EXPECT_EQ(layer_.lastError(), files::Code::kTooManyOpen);
  // The area stays, bound to its alias and without a file, until closeAll.
  ASSERT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1}));
  EXPECT_EQ(workAreas().current()->table.dataFile, files::kNoHandle);
  EXPECT_EQ(aliasArea("A1"), 1);
  for (files::Handle h : held) layer_.close(h);
  // closeAll has to cope with an area that has no data file, and it must still unbind the alias.
  workAreas().closeAll();
  EXPECT_EQ(aliasArea("A1"), 0);
}

// The version bytes are refused by the default driver, and the short files end before the 32-byte
// header does. Both kinds can be retried, because another read may find a mended file.
TEST_F(DbUseAreaTest, DamagedHeaderIsCorruptionWithItsRetryProtocol) {
  const std::string good = tableFile(0x03, {descriptor("F", 'C', 1, 0)});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"version 0x02", std::string(1, '\x02') + good.substr(1)},
      {"version 0x83 (DBF memo)", std::string(1, '\x83') + good.substr(1)},
      {"20 bytes", good.substr(0, 20)},
      {"31 bytes", good.substr(0, 31)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    writeBytes("BAD.dbf", c.bytes);
    raised().clear();
    answer({Answer::kRetry, Answer::kDefault});
    Outcome out = openTable("BAD");
    EXPECT_FALSE(out.unwound) << c.what;
    expectOneCorruption("BAD.dbf", 2);
  }

  // Mended between the tries, the header is read again and accepted.
  raised().clear();
  // Ten bytes make the first read fall short; the hook then replaces the file, so the second try
  // reads a whole header.
  writeBytes("BAD.dbf", good.substr(0, 10));
  hookState().beforeAnswer = [] {
    writeBytes("BAD.dbf", tableFile(0x03, {descriptor("F", 'C', 1, 0)}));
  };
  answer({Answer::kRetry});
  EXPECT_FALSE(openTable("BAD").unwound);
  EXPECT_EQ(raised().size(), 1u);
  EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1}));
  hookState().beforeAnswer = nullptr;
}

// A bad descriptor is not read again, so a Retry does not lead to a second raise. In the last case
// field A has the width 0xFFFF, 65535; with B's 2 bytes and the deletion mark the record would
// need 65538.
TEST_F(DbUseAreaTest, BadDescriptorIsCorruptionRaisedOnce) {
  const std::string c1 = descriptor("OK", 'C', 1, 0);
  const struct {
    const char* what;
    std::vector<std::string> descriptors;
  } cases[] = {
      {"type X", {c1, descriptor("X", 'X', 1, 0)}},
      {"lower-case type", {descriptor("LOW", 'c', 1, 0)}},
      {"N of width 21", {c1, descriptor("N", 'N', 21, 0)}},
      {"empty name", {descriptor("", 'C', 1, 0)}},
      {"name of blanks", {descriptor("   ", 'C', 1, 0)}},
      {"record beyond 65535 bytes", {descriptor("A", 'C', 0xFF, 0xFF), descriptor("B", 'C', 2, 0)}},
  };
  for (const auto& c : cases) {
    writeBytes("BAD.dbf", tableFile(0x03, c.descriptors));
    raised().clear();
    answer({Answer::kRetry});  // whatever the answer, it is raised once
    Outcome out = openTable("BAD");
    EXPECT_FALSE(out.unwound) << c.what;
    expectOneCorruption("BAD.dbf", 1);
    // Drops any answer still queued, so that the next case starts with its own answer alone.
    hookState().answers.clear();
  }
}

TEST_F(DbUseAreaTest, ShortDescriptorsAreCorruptionWithItsRetryProtocol) {
  // The header announces three descriptors, the file holds one and a half.
  std::string bytes = tableFile(
      0x03, {descriptor("A", 'C', 1, 0), descriptor("B", 'C', 1, 0), descriptor("C", 'C', 1, 0)});
  // Keeps 80 bytes: the header, descriptor A and the first 16 bytes of B. The header itself is
  // valid and announces 130 bytes, so the failure comes from the descriptors.
  writeBytes("SHORT.dbf", bytes.substr(0, 32 + 48));
  // Unlike a descriptor with bad contents, missing bytes can be retried: two Retries and the
  // Default make three raises, with tries 0, 1 and 2.
  answer({Answer::kRetry, Answer::kRetry, Answer::kDefault});
  Outcome out = openTable("SHORT");
  EXPECT_FALSE(out.unwound);
  expectOneCorruption("SHORT.dbf", 3);
}

// The builder writes a false record length into the header, so a correct result here can only come
// from the descriptors.
TEST_F(DbUseAreaTest, LengthsComeFromTheDescriptorsNotTheHeader) {
  writeBytes("D9.dbf", tableFile(0x03, {descriptor("WHEN", 'D', 9, 4), descriptor("OK", 'L', 7, 1),
                                        descriptor("NOTE", 'C', 0x2C, 0x01),
                                        descriptor(" lower ", 'N', 20, 30)}));
  Outcome out = openTable("D9");
  ASSERT_FALSE(out.unwound);
  ASSERT_TRUE(raised().empty());
  const TableState& t = workAreas().current()->table;
  ASSERT_EQ(t.fields.size(), 4u);
  // D and L have fixed widths, so the 9 and the 7 in the file are replaced by 8 and 1, and the
  // decimals of the date are dropped.
  EXPECT_EQ(t.fields[0].length, 8);
  EXPECT_EQ(t.fields[0].decimals, 0);
  EXPECT_EQ(t.fields[1].length, 1);
  EXPECT_EQ(t.fields[2].length, 300);
  // The blanks around the name are cut off and the rest is put in upper case.
  EXPECT_EQ(t.fieldName(3), "LOWER");
  EXPECT_EQ(t.fields[3].decimals, 30);
  // The leading 1 is the deletion mark; the sum is 330, and the record buffer must have just that
  // size.
  EXPECT_EQ(t.recordLength, 1u + 8 + 1 + 300 + 20);
  EXPECT_EQ(t.recordBuffer.size(), t.recordLength);
}

TEST_F(DbUseAreaTest, RecordCountAndPositionOfATableWithRecords) {
  // Two records of two bytes each: a deletion mark, blank or '*', and the one character of field
  // F.
  const std::string records = " A*B";
  writeBytes("TWO.dbf", tableFile(0x03, {descriptor("F", 'C', 1, 0)}, 2, records));
  openTable("TWO", false);
  WorkArea* area = workAreas().current();
  EXPECT_EQ(area->table.recordCount, 2u);
  EXPECT_EQ(area->recordNumber, 1u);
  EXPECT_TRUE(area->atTop);
  EXPECT_FALSE(area->atEnd);
  // The open stands on record 1 without having read it; only the phantom record of an empty table
  // has a valid buffer at once.
  EXPECT_FALSE(area->bufferValid);
  workAreas().releaseCurrent();

  // A shared open whose header says 0 counts the records from the file size.
  writeBytes("SIZE.dbf", tableFile(0x03, {descriptor("F", 'C', 1, 0)}, 0, records + records));
  openTable("SIZE", true);
  // Eight bytes of records and the closing 0x1A make 9; divided by the record length of 2 that
  // gives 4, and the odd byte is ignored.
  EXPECT_EQ(workAreas().current()->table.recordCount, 4u);  // 9 bytes after the header
  EXPECT_EQ(workAreas().current()->recordNumber, 1u);
}

// A value that is not a logical counts as not given: the sharing then follows the exclusive
// setting, and the open is read-write. So integer 1 is shared only because the setting is off, and
// the text "yes" does not make the table read-only. In the last case an autoShare of 2 opens the
// table exclusively although shared was asked for.
TEST_F(DbUseAreaTest, SharingAndReadOnlyModes) {
  createTable("M.dbf", testFields());
  const struct {
    Value shared;
    Value readOnly;
    bool exclusiveSetting;
    int autoShare;
    bool openedShared;
    std::int64_t access;
  } cases[] = {
      {Value::logical(true), Value::logical(false), true, 0, true, 3},
      {Value(), Value(), true, 0, false, 3},
      {Value(), Value(), false, 0, true, 3},
      {Value::integer(1), Value::text("yes"), false, 0, true, 3},
      {Value::logical(true), Value::logical(true), true, 0, true, 1},
      {Value::logical(true), Value(), true, 2, false, 3},
  };
  for (const auto& c : cases) {
    tableSettings().exclusive = c.exclusiveSetting;
    tableSettings().autoShare = c.autoShare;
    // Cleared for each case, so that call 0 is the create-file call of this case's data file and
    // its access can be compared.
    fault_.clearCalls();
    use({Value::logical(true), Value(), Value::text("M"), Value(), c.shared, c.readOnly});
    ASSERT_NE(workAreas().current(), nullptr);
    EXPECT_EQ(workAreas().current()->table.shared, c.openedShared);
    EXPECT_EQ(fileCalls()[0].a, c.access);
    // The table must be closed before the next case, since an exclusive open would shut out the
    // next one.
    workAreas().releaseCurrent();
  }
  EXPECT_TRUE(raised().empty());
}

TEST_F(DbUseAreaTest, MemoTablesOpenTheirMemoFile) {
  createTable("CDX.dbf", {{"B", "M", 10, 0}});
  EXPECT_FALSE(openTable("CDX").unwound);
  WorkArea* area = workAreas().current();
  EXPECT_TRUE(area->table.hasMemo);
  EXPECT_NE(area->table.memoFile, files::kNoHandle);
  EXPECT_EQ(area->table.memoBlockSize, 64u);
  EXPECT_EQ(std::string(area->table.memoFileName), "CDX.fpt");
  // The first open stamps the memo header; later opens leave it.
  const std::string stamped =
      hexBytes("00 00 00 08 00 00 00 40") + std::string("Quillon\0", 8) + std::string(496, '\0');
  // The expected file is 8 header bytes, the 8-byte stamp at kMemoStampAt and 496 zero bytes, 512
  // in all.
  EXPECT_EQ(fileBytes("CDX.fpt"), stamped);
  workAreas().releaseCurrent();
  EXPECT_EQ(lowestFreeSlot(), 4);

  create({Value::text("OLD.dbf"), testing::structureOf({{"B", "M", 10, 0}}), Value::text("DBF")});
  use({Value::logical(true), Value::text("DBF"), Value::text("OLD"), Value(),
       Value::logical(true)});
  area = workAreas().current();
  // The block size depends on the driver: 512 here for DBF, against 64 for the default driver
  // above.
  EXPECT_EQ(area->table.memoBlockSize, 512u);
  workAreas().releaseCurrent();
  // Read once the table is closed: its exclusive open shuts other readers out.
  EXPECT_EQ(fileBytes("OLD.dbt"), hexBytes("01 00 00 00") + std::string(508, '\0'));

  // A missing memo file is an open error naming it; a memo file too short
  // for its header is corruption, raised once.
  std::filesystem::remove("CDX.fpt");
  answer({Answer::kDefault});
  openTable("CDX");
  ASSERT_EQ(raised().size(), 1u);
  EXPECT_EQ(raised()[0].genCode, 21);
  EXPECT_EQ(raised()[0].fileName, "CDX.fpt");
  EXPECT_TRUE(areaNumbers().empty());
  // Both sizes are below the 512 bytes of a whole memo header: 5 bytes end before the stamp's
  // place, 100 bytes after it.
  for (std::size_t size : {5u, 100u}) {
    writeBytes("CDX.fpt", std::string(size, '\0'));
    raised().clear();
    openTable("CDX");
    expectOneCorruption("CDX.fpt", 1);
  }
}

// The close of the DBFCDX driver, counted: a failed open must be closed by
// one owner, once.
struct CountedClose {
  // The driver table holds plain function pointers, which carry no state, so the count and the
  // saved close are static. A test sets the count to zero before each open it measures.
  static inline int calls = 0;
  static inline bool (*original)(WorkArea&) = nullptr;
  static bool close(WorkArea& area) {
    ++calls;
    return original(area);
  }
  // Must run before the opens to be counted, and once for a registry: a second run would save the
  // counting close as the original, and it would then call itself without end.
  static void install(DriverRegistry& registry) {
    // Taken by reference, since the change has to reach the registry's own entry and not a copy.
    TableDriver& ops = registry.entry(*registry.find("DBFCDX")).ops;
    original = ops.close;
    ops.close = close;
  }
};

TEST_F(DbUseAreaTest, AFailedOpenIsClosedOnceAndLeavesNothingOpen) {
  createTable("MEMO.dbf", {{"B", "M", 10, 0}});
  // Saved before any open has stamped the memo file, so each case can start from the file as it
  // was created.
  const std::string memo = fileBytes("MEMO.fpt");
  const struct {
    const char* what;
    const char* table;
    std::string data;       // written as BAD.dbf, when not empty
    const char* memoBytes;  // MEMO.fpt: the fresh file, none, or 5 zero bytes
    int failedRead;         // the nth ReadFile fails; 0 for none
  } cases[] = {
      {"missing data file", "NONE", "", "fresh", 0},
      {"damaged header", "BAD", tableFile(0x02, {descriptor("F", 'C', 1, 0)}), "fresh", 0},
      {"bad descriptor", "BAD", tableFile(0x03, {descriptor("X", 'X', 1, 0)}), "fresh", 0},
      {"short descriptors", "BAD",
       tableFile(0x03, {descriptor("A", 'C', 1, 0), descriptor("B", 'C', 1, 0)}).substr(0, 40),
       "fresh", 0},
      {"missing memo file", "MEMO", "", "none", 0},
      {"short memo file", "MEMO", "", "short", 0},
      {"memo header unreadable", "MEMO", "", "fresh", 4},
  };
  CountedClose::install(driverRegistry());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.data.empty()) writeBytes("BAD.dbf", c.data);
    // Copied into a string so that the comparisons below compare text and not pointers.
    const std::string memoBytes = c.memoBytes;
    if (memoBytes == "none") {
      std::filesystem::remove("MEMO.fpt");
    } else {
      writeBytes("MEMO.fpt", memoBytes == "fresh" ? memo : std::string(5, '\0'));
    }
    // For the unreadable memo header the fourth read fails, after those of the data header, the
    // memo file's start and the descriptors. By then both files are open, so this case leaves the
    // most to clean up.
    fault_.failCall(platform::Call::kReadFile, c.failedRead, platform::Win32Error::kReadFault);
    raised().clear();
    CountedClose::calls = 0;
    Outcome out = openTable(c.table);
    EXPECT_FALSE(out.unwound);
    EXPECT_EQ(raised().size(), 1u);
    // A count of 2 would mean that the driver and the command both closed the area; 0 would mean
    // that it was dropped without a close. The missing data file counts too, though no file was
    // opened.
    EXPECT_EQ(CountedClose::calls, 1);
    EXPECT_TRUE(areaNumbers().empty());
    EXPECT_EQ(aliasArea(c.table), 0);
    EXPECT_EQ(lowestFreeSlot(), 4);
  }
}

TEST_F(DbUseAreaTest, AFailedPositioningBeforeAReadIsReported) {
  // The positionings of a DBFCDX open of a memo table opened shared: the
  // header, the memo file's start, the descriptors, the data file's end (its
  // size), the memo header, and the memo header before its stamp.
  createTable("MEMO.dbf", {{"B", "M", 10, 0}});
  const std::string fresh = fileBytes("MEMO.fpt");
  const struct {
    const char* what;
    int nth;
    std::uint16_t genCode;
    const char* file;
    bool opens;  // after a Retry
  } cases[] = {
      {"before the header", 1, 32, "MEMO.dbf", true},
      {"before the memo file's start", 2, 32, "MEMO.fpt", false},
      {"before the descriptors", 3, 32, "MEMO.dbf", true},
      // Raised once whatever the answer: a count of 0 must not stand in for
      // a size that could not be had.
      {"to the data file's end, for its size", 4, 32, "MEMO.dbf", false},
      {"before the memo header", 5, 32, "MEMO.fpt", false},
      {"before the stamp", 6, 24, "MEMO.fpt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An unstamped file is needed in each case: a stamp left by an earlier case would spare the
    // open its sixth positioning.
    writeBytes("MEMO.fpt", fresh);
    raised().clear();
    // Only the nth positioning fails, so where the driver tries again after the Retry, the second
    // attempt succeeds. That separates the cases that open from those raised once for good.
    fault_.failCall(platform::Call::kSetFilePointer, c.nth, platform::Win32Error::kInvalidHandle);
    answer({Answer::kRetry});
    Outcome out = openTable("MEMO");
    hookState().answers.clear();
    EXPECT_FALSE(out.unwound);
    ASSERT_EQ(raised().size(), 1u);
    EXPECT_EQ(raised()[0].genCode, c.genCode);
    EXPECT_EQ(raised()[0].fileName, c.file);
    EXPECT_EQ(areaNumbers().size(), c.opens ? 1u : 0u);
    // Closes the table in the cases that opened, so that the memo file can be read and the slot
    // count is back at 4.
    workAreas().closeAll();
    // The first byte of the stamp tells whether the open got to its end; a failed open must leave
    // the zero byte of the fresh file.
    EXPECT_EQ(fileBytes("MEMO.fpt")[kMemoStampAt], c.opens ? 'Q' : '\0');
    EXPECT_EQ(lowestFreeSlot(), 4);
  }
}

TEST_F(DbUseAreaTest, AFailedMemoStampIsAWriteError) {
  // The stamp is the open's only write. A write that fails or falls short
  // raises 24/1010 with the memo file's name and the file layer's code, as
  // the creation of the memo file does; a Retry writes the stamp again.
  createTable("MEMO.dbf", {{"B", "M", 10, 0}});
  const std::string fresh = fileBytes("MEMO.fpt");
  using platform::Call;
  using platform::FaultPlatform;
  // Each case arms its own fault through a function, because a failed call and a shortened one
  // need different arguments. A short write has no system error behind it, so its expected code is
  // 0.
  const struct {
    const char* what;
    std::function<void(FaultPlatform&)> fault;
    std::uint16_t osCode;
  } cases[] = {
      {"full disk", [](FaultPlatform& f) { f.failCall(Call::kWriteFile, 1, kDiskFull); },
       files::Code::kNoSpace},
      {"cut short", [](FaultPlatform& f) { f.shortenCall(Call::kWriteFile, 1, 3); }, 0},
  };
  for (const auto& c : cases) {
    for (const Answer a : {Answer::kRetry, Answer::kQuit}) {
      SCOPED_TRACE(std::string(c.what) + (a == Answer::kRetry ? ", retried" : ", quit"));
      // The stamp is written only into an unstamped file, so without this reset the later runs
      // would make no write for the fault to hit.
      writeBytes("MEMO.fpt", fresh);
      raised().clear();
      c.fault(fault_);
      answer({a});
      Outcome out = openTable("MEMO");
      ASSERT_EQ(raised().size(), 1u);
      const testing::Raised& r = raised()[0];
      EXPECT_EQ(r.genCode, 24);
      EXPECT_EQ(r.subCode, 1010);
      EXPECT_EQ(r.description, "Write error");
      EXPECT_EQ(r.subSystem, "DBFCDX");
      EXPECT_EQ(r.fileName, "MEMO.fpt");
      EXPECT_EQ(r.osCode, c.osCode);
      // Only Retry is offered here, unlike the corruption errors, which can also be answered with
      // Default.
      EXPECT_EQ(r.flags, errors::ErrorFlags::CanRetry);
      // Retried, the open succeeds with the stamp written whole; ended by
      // the hook, the area waits for the shutdown's close, bound and with
      // both files open, and nothing more is written.
      EXPECT_EQ(out.unwound, a == Answer::kQuit);
      ASSERT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1}));
      EXPECT_EQ(aliasArea("MEMO"), 1);
      EXPECT_NE(workAreas().current()->table.memoFile, files::kNoHandle);
      workAreas().closeAll();
      EXPECT_EQ(lowestFreeSlot(), 4);
      const std::string after = fileBytes("MEMO.fpt");
      // After a Quit the eight bytes must be those of the fresh file, in the shortened case as
      // well.
      EXPECT_EQ(after.substr(kMemoStampAt, 8),
                a == Answer::kRetry ? std::string("Quillon\0", 8) : fresh.substr(kMemoStampAt, 8));
    }
  }
}

TEST_F(DbUseAreaTest, AReadOnlyOpenLeavesTheMemoFileUnstamped) {
  createTable("MEMO.dbf", {{"B", "M", 10, 0}});
  const std::string fresh = fileBytes("MEMO.fpt");
  // Forgets the writes that created the two files, so that the count below covers the open alone.
  fault_.clearCalls();
  Outcome out = use({Value::logical(true), Value(), Value::text("MEMO"), Value(),
                     Value::logical(true), Value::logical(true)});
  EXPECT_FALSE(out.unwound);
  EXPECT_TRUE(raised().empty());
  ASSERT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1}));
  EXPECT_EQ(fault_.count(platform::Call::kWriteFile), 0u);
  workAreas().closeAll();
  EXPECT_EQ(fileBytes("MEMO.fpt"), fresh);
}

// These drivers are known, so the command inserts an area and calls their open, which raises the
// error and fails. An unknown name would end earlier, with subcode 1015.
TEST_F(DbUseAreaTest, TransferDriversCannotOpenATable) {
  createTable("T.dbf", testFields());
  // The driver name as given, in any letter case, and as the error names it.
  for (const auto& [given, driver] : {std::pair{"sdf", "SDF"}, std::pair{"Delim", "DELIM"}}) {
    SCOPED_TRACE(driver);
    raised().clear();
    Outcome out = use({Value::logical(true), Value::text(given), Value::text("T")});
    EXPECT_FALSE(out.unwound);
    ASSERT_EQ(raised().size(), 1u);
    EXPECT_EQ(raised()[0].genCode, 30);
    EXPECT_EQ(raised()[0].description, "Operation not supported");
    EXPECT_EQ(raised()[0].subSystem, driver);
    // The name appears without ".dbf", as it was given.
    EXPECT_EQ(raised()[0].fileName, "T");
    EXPECT_TRUE(areaNumbers().empty());
  }
}

// Tables written by other DBF writers (see tests/fixtures/dbf/README.txt).
TEST_F(DbUseAreaTest, TablesOfOtherWritersOpen) {
  const struct {
    const char* file;
    const char* driver;
    std::uint32_t records;
    std::vector<std::string> names;
    bool memo;
  } cases[] = {
      {"people.dbf", "DBFCDX", 3, {"NAME", "AGE", "BORN", "MEMBER", "BALANCE"}, false},
      {"cities.dbf", "DBFCDX", 3, {"CODE", "CITY", "POPULATION", "AREA", "FOUNDED"}, false},
      {"notes.dbf", "DBF", 2, {"TITLE", "BODY"}, true},
  };
  // The fixtures of the source tree, or a copy of them that QN_DBF_FIXTURES
  // names (for runs where the source tree cannot be read).
  const char* copied = std::getenv("QN_DBF_FIXTURES");
  // Copies the fixtures into the working directory, so that the tables are opened by bare name and
  // the opens cannot change the originals.
  for (const auto& entry :
       std::filesystem::directory_iterator(copied != nullptr ? copied : QN_DBF_FIXTURES))
    std::filesystem::copy_file(entry.path(), entry.path().filename());
  for (const auto& c : cases) {
    Outcome out = use({Value::logical(true), Value::text(c.driver), Value::text(c.file)});
    ASSERT_FALSE(out.unwound) << c.file;
    ASSERT_TRUE(raised().empty()) << c.file;
    const TableState& t = workAreas().current()->table;
    EXPECT_EQ(t.recordCount, c.records) << c.file;
    EXPECT_EQ(t.hasMemo, c.memo) << c.file;
    ASSERT_EQ(t.fields.size(), c.names.size()) << c.file;
    for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(t.fieldName(i), c.names[i]);
    EXPECT_EQ(workAreas().current()->recordNumber, 1u) << c.file;
    // Without the header and the closing 0x1A, the file must be just the records. This ties the
    // record length computed from the descriptors to what the other writer put on disk.
    EXPECT_EQ(std::filesystem::file_size(c.file) - t.headerLength - 1, t.recordLength * c.records)
        << c.file;
  }
  // The tables are left open on purpose: each was opened in a new area, so the three numbers
  // follow one another.
  EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1, 2, 3}));
}

}  // namespace
}  // namespace qn::tables
