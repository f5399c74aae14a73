/*
 * Runs DBCREATE against a faultable platform and judges it by what it leaves behind: the bytes of
 * the table and memo files, the error records raised, the open work areas and the free file slots.
 * A test builds a structure, may set the clock, plan a failing or shortened platform call and
 * queue answers for the error hook, then runs the command and reads an Outcome. There, `unwound`
 * means that an error ended the command, so `result` is read where it is false. State carries over
 * inside a test, so loops clear the raised records before they count them again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tables/table_test_fixture.h"

namespace qn::tables {
namespace {

using core::Value;
using testing::Answer;
using testing::Def;
using testing::hexBytes;
using testing::structureOf;
using testing::testFields;

// The test program's table as it must be on disk, created on `date`.
std::string testTableBytes(const std::string& date) {
  // A descriptor is 32 bytes: the 18 spelled out below (11 of name, the type, 4 zeros, length,
  // decimals) and these 14.
  const std::string zeros14(14, '\0');
  // The first 32 bytes are the header, numbers low byte first. 02 01 is 258, the header length: 32
  // + 7 descriptors of 32 + 2. 56 00 is 86, the record length: 1 + 13 + 10 + 10 + 4 + 16 + 16 +
  // 16. The final 1A lies beyond the header length, so the whole file has 259 bytes.
  return hexBytes("03 " + date + " 00 00 00 00 02 01 56 00") + std::string(20, '\0') +
         hexBytes("50 41 47 45 4E 4F 00 00 00 00 00 4E 00 00 00 00 0D 00") + zeros14 +
         hexBytes("49 54 45 4D 00 00 00 00 00 00 00 4E 00 00 00 00 0A 00") + zeros14 +
         hexBytes("42 49 4C 4C 52 45 46 00 00 00 00 43 00 00 00 00 0A 00") + zeros14 +
         hexBytes("55 4E 49 54 00 00 00 00 00 00 00 43 00 00 00 00 04 00") + zeros14 +
         hexBytes("54 4F 54 41 4D 54 53 45 43 54 00 4E 00 00 00 00 10 03") + zeros14 +
         hexBytes("54 4F 54 41 4D 54 53 00 00 00 00 4E 00 00 00 00 10 03") + zeros14 +
         hexBytes("54 4F 54 53 52 41 4D 54 53 00 00 4E 00 00 00 00 10 03") + zeros14 +
         hexBytes("0D 00 1A");
}

// Bytes 16 and 17 of the first descriptor: length and decimals as stored.
std::string firstFieldSizes(const std::string& file) {
  // 48 is the 32-byte header plus offset 16 in the descriptor.
  return file.substr(48, 2);
}

class DbCreateTest : public testing::TableFixture {};

// The expected date 7D 03 07 is 7 March 2025 (125 years after 1900), so the test rests on the
// fixture's clock standing at that day.
TEST_F(DbCreateTest, TestStructureGivesTheFileByteForByte) {
  Outcome out = createTable("A7.dbf", testFields());
  ASSERT_FALSE(out.unwound);
  // Keep open is left out here, so success gives false: the result tells whether the table was
  // reopened, not whether it was made. Errors show in `unwound` and `raised()`.
  EXPECT_TRUE(out.result.isLogical());
  EXPECT_FALSE(out.result.asLogical());
  EXPECT_EQ(fileBytes("A7.dbf"), testTableBytes("7D 03 07"));
  EXPECT_TRUE(raised().empty());
  // The borrowed area is given back and the alias is free again.
  EXPECT_TRUE(areaNumbers().empty());
  // DBCREATE selects the number it remembered before borrowing an area. That is 1 here although no
  // area stands at it, hence the null current area.
  EXPECT_EQ(workAreas().currentNumber(), 1);
  EXPECT_EQ(workAreas().current(), nullptr);
  // Area 0 marks an alias that no area holds. A leftover number would make bindAlias refuse the
  // next table of this name with 18/1011.
  EXPECT_EQ(aliasArea("A7"), 0);
}

// 1999 gives 99 (63 hex) and 2025 gives 125 (7D). 2156 gives 256, which wraps to 00, so the byte
// alone can't tell 1900 from 2156.
TEST_F(DbCreateTest, YearByteIsYearsSince1900ModuloTheByte) {
  const struct {
    std::uint16_t year;
    char byte;
  } cases[] = {{1999, 0x63}, {2000, 0x64}, {2025, 0x7D}, {2156, 0x00}};
  for (const auto& c : cases) {
    fault_.setLocalTime({c.year, 12, 31, 0, 0, 0});
    createTable("Y.dbf", {{"A", "C", 1, 0}});
    std::string bytes = fileBytes("Y.dbf");
    ASSERT_EQ(bytes.size(), 67u);
    // Bytes 1 to 3 are year, month and day, each a plain binary number: December 31 is stored as
    // 12 and 31.
    EXPECT_EQ(bytes.substr(1, 3), std::string({c.byte, 12, 31})) << c.year;
  }
}

// 67 bytes is the size of any table with one field and no records: 32 of header, 32 of descriptor
// and the 3 closing bytes. Many tests below use it as the sign of a whole file.
TEST_F(DbCreateTest, OneCharacterFieldGivesThe67ByteFile) {
  createTable("ONE.dbf", {{"NAME", "C", 10, 0}});
  std::string bytes = fileBytes("ONE.dbf");
  ASSERT_EQ(bytes.size(), 67u);
  // Header length 66 (32 + 32 + 2) and record length 11, the field's 10 plus one byte per record.
  EXPECT_EQ(bytes.substr(8, 4), hexBytes("42 00 0B 00"));
  EXPECT_EQ(bytes.substr(64), hexBytes("0D 00 1A"));
}

// A character field's length takes two bytes, with the high one in the decimals place: 300 is 1 *
// 256 + 44, so length 300 with decimals 0 and length 44 with decimals 1 both store 2C 01.
TEST_F(DbCreateTest, LongCharacterFieldGivenEitherWayGivesTheSameFile) {
  createTable("FULL.dbf", {{"TEXT", "C", 300, 0}});
  createTable("SPLIT.dbf", {{"TEXT", "C", 44, 1}});
  std::string full = fileBytes("FULL.dbf");
  EXPECT_EQ(full, fileBytes("SPLIT.dbf"));
  EXPECT_EQ(firstFieldSizes(full), hexBytes("2C 01"));
  EXPECT_EQ(full.substr(10, 2), hexBytes("2D 01"));  // record length 301
}

// D and L store fixed sizes (8 and 1, decimals 0) whatever is given. N keeps its decimals even
// when they exceed the length, and fractions are cut: 10.9 becomes 10. For C, a negative length
// becomes 0, 65543 keeps its low 16 bits (7), and 255 with decimals 254 means 255 + 254 * 256 =
// 65279.
TEST_F(DbCreateTest, StoredLengthsAndDecimalsByType) {
  const struct {
    Def def;
    std::string sizes;  // bytes 16 and 17
    char type;
  } cases[] = {
      {{"D1", "D", 3, 7}, "08 00", 'D'},         {{"L1", "L", 5, 2}, "01 00", 'L'},
      {{"N1", "N", 5, 9}, "05 09", 'N'},         {{"N2", "N", 20, 0}, "14 00", 'N'},
      {{"N3", "n", 4, 1}, "04 01", 'N'},         {{"N4", "Numeric", 6, 0}, "06 00", 'N'},
      {{"N5", "N", 10.9, 2.5}, "0A 02", 'N'},    {{"C1", "c", -5, 0}, "00 00", 'C'},
      {{"C2", "C", 65536 + 7, 0}, "07 00", 'C'}, {{"C3", "C", 255, 254}, "FF FE", 'C'},
  };
  for (const auto& c : cases) {
    Outcome out = createTable("T.dbf", {c.def});
    ASSERT_FALSE(out.unwound) << c.def.name;
    std::string bytes = fileBytes("T.dbf");
    ASSERT_EQ(bytes.size(), 67u) << c.def.name;
    // 43 is the 32-byte header plus offset 11, the type byte after the 11 name bytes. It holds one
    // upper-case letter even when "n" or "Numeric" was given.
    EXPECT_EQ(bytes[43], c.type) << c.def.name;
    EXPECT_EQ(firstFieldSizes(bytes), hexBytes(c.sizes)) << c.def.name;
    EXPECT_EQ(bytes[0], 0x03) << c.def.name;
  }
}

// A memo field is stored with length 10 and decimals 0 whatever the structure says, here 3 and 4.
// The memo file has its own first block of 512 bytes, and the first byte of the table tells which
// driver's memo format goes with it.
TEST_F(DbCreateTest, MemoFieldMakesAMemoTableAndItsMemoFile) {
  Outcome out = createTable("NOTES", {{"TITLE", "C", 10, 0}, {"BODY", "M", 3, 4}});
  ASSERT_FALSE(out.unwound);
  std::string bytes = fileBytes("NOTES.dbf");
  ASSERT_EQ(bytes.size(), 99u);
  // The cast matters: where char is signed, F5 would read as a negative number and not compare
  // equal to 0xF5.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xF5);
  // 80 is the second descriptor's length byte: 32 + 32 + 16.
  EXPECT_EQ(bytes.substr(80, 2), hexBytes("0A 00"));
  // 8 + 504 bytes make 512. Bytes 8 to 15 are still zero because the table wasn't kept open;
  // KeepOpenForms finds a stamp there after the reopening.
  EXPECT_EQ(fileBytes("NOTES.fpt"), hexBytes("00 00 00 08 00 00 00 40") + std::string(504, '\0'));
  EXPECT_FALSE(std::filesystem::exists("NOTES.dbt"));

  // The DBF driver marks it 0x83 and writes a ".dbt" file.
  out = create({Value::text("OLD.dbf"), structureOf({{"BODY", "M", 10, 0}}), Value::text("DBF")});
  ASSERT_FALSE(out.unwound);
  EXPECT_EQ(static_cast<unsigned char>(fileBytes("OLD.dbf")[0]), 0x83);
  EXPECT_EQ(fileBytes("OLD.dbt"), hexBytes("01 00 00 00") + std::string(508, '\0'));
  // Slot 4 is the lowest one when no table file is open, so a leaked handle would push this number
  // up.
  EXPECT_EQ(lowestFreeSlot(), 4);  // both files of both tables are closed
}

// Blanks, tabs and line ends are trimmed before the name is cut to 10 characters, and the byte E4
// passes unchanged while the letters around it are upper-cased.
TEST_F(DbCreateTest, FieldNamesAreTrimmedUpperCasedAndCut) {
  const struct {
    std::string given;
    std::string stored;  // the name bytes before their NUL padding
  } cases[] = {
      {"total", "TOTAL"},   {"ABCDEFGHIJKL", "ABCDEFGHIJ"}, {"  AB  ", "AB"},
      {"\t\r\nab\n", "AB"}, {"m\xE4x", "M\xE4X"},
  };
  for (const auto& c : cases) {
    createTable("NAMES.dbf", {{c.given, "C", 1, 0}});
    std::string stored = c.stored;
    // The padding is compared too, so bytes left over after a short name would fail the test. Ten
    // characters at most leave room for at least one NUL.
    stored.resize(11, '\0');  // the 11 name bytes
    EXPECT_EQ(fileBytes("NAMES.dbf").substr(32, 11), stored) << c.given;
  }
}

// 5 is shorter and 1000 longer than the 67 bytes of the new file. If the old file weren't cut
// first, the longer one would keep its tail and its size.
TEST_F(DbCreateTest, EarlierFileOfTheSameNameIsReplacedWhateverItsLength) {
  for (std::size_t earlier : {5u, 1000u}) {
    writeBytes("OLD.dbf", std::string(earlier, 'x'));
    createTable("OLD.dbf", {{"NAME", "C", 10, 0}});
    EXPECT_EQ(fileBytes("OLD.dbf").size(), 67u) << earlier;
  }
}

// Every descriptor reaches its place and the header counts them all, on
// either side of the 16 fields whose block is built in place.
TEST_F(DbCreateTest, EveryDescriptorStandsAtItsPlace) {
  // 15, 16 and 17 stand around the limit, and 40 lies well past it.
  for (std::size_t n : {15u, 16u, 17u, 40u}) {
    std::vector<Def> defs;
    // The lengths run from 1 to 20 and start again, which stays within the widest N the driver
    // takes and makes neighbouring descriptors differ, so a shifted or repeated one is noticed.
    for (std::size_t i = 0; i < n; ++i)
      defs.push_back({"f" + std::to_string(i), "N", static_cast<double>(i % 20 + 1), 0});
    ASSERT_FALSE(createTable("N.dbf", defs).unwound) << n;
    const std::string bytes = fileBytes("N.dbf");
    // 32 of header, 32 for each field and 3 closing bytes: 547 for 16 fields. The header length
    // below is one less, 546, as it leaves out the final 1A.
    ASSERT_EQ(bytes.size(), 32 * n + 35) << n;
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8,
              32 * n + 34)
        << n;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string name = "F" + std::to_string(i);
      const std::string descriptor = bytes.substr(32 + 32 * i, 32);
      EXPECT_EQ(descriptor.substr(0, 11), name + std::string(11 - name.size(), '\0')) << n;
      EXPECT_EQ(descriptor[11], 'N') << n << " " << name;
      EXPECT_EQ(static_cast<unsigned char>(descriptor[16]), i % 20 + 1) << n << " " << name;
    }
    EXPECT_EQ(bytes.substr(32 + 32 * n), hexBytes("0D 00 1A")) << n;
  }
}

// Structures the format or the field rules refuse: 1/1015, and nothing
// reaches the disk.
TEST_F(DbCreateTest, RefusedStructuresRaise1015AndTouchNothing) {
  // With 2047 fields the header would be 32 + 2047 * 32 + 2 = 65538 bytes, too many for its
  // two-byte length; 2046 give 65506. The fields share the name F, and the accepted case shows
  // that duplicate names are no reason to refuse.
  std::vector<Def> tooMany(2047, Def{"F", "L", 1, 0});
  std::vector<Def> maxFields(2046, Def{"F", "L", 1, 0});
  // The last two cases sit at the record limit: 65535 + 1 is just over it, and 40000 + 40000 + 1 =
  // 80001 would look like 14465 if the sum were kept in 16 bits, so the sum must be checked before
  // it is narrowed.
  const struct {
    const char* what;
    std::vector<Def> defs;
  } cases[] = {
      {"N 21", {{"A", "C", 5, 0}, {"N", "N", 21, 0}}},
      {"no type", {{"A", "", 5, 0}}},
      {"type X", {{"A", "X", 5, 0}}},
      {"blank name", {{"  \t ", "C", 5, 0}}},
      {"2047 fields", tooMany},
      {"record of 65536 bytes", {{"A", "C", 65535, 0}}},
      {"record of 80001 bytes", {{"A", "C", 40000, 0}, {"B", "C", 40000, 0}}},
  };
  for (const auto& c : cases) {
    writeBytes("KEEP.dbf", "old content");
    raised().clear();
    // Emptied after the old file is written, so that the count of kCreateFile below covers just
    // this creation.
    fault_.clearCalls();
    Outcome out = createTable("KEEP.dbf", c.defs);
    EXPECT_TRUE(out.unwound) << c.what;
    ASSERT_EQ(raised().size(), 1u) << c.what;
    EXPECT_EQ(raised()[0].genCode, 1) << c.what;
    EXPECT_EQ(raised()[0].subCode, 1015) << c.what;
    EXPECT_EQ(raised()[0].operation, "DBCREATE") << c.what;
    EXPECT_EQ(raised()[0].subSystem, "DBCMD") << c.what;
    // The command's own error carries no flags, unlike the driver's create and write errors
    // further down, which carry CanRetry.
    EXPECT_EQ(raised()[0].flags, 0u) << c.what;
    // The old table survives because makeTable calls createFields, which judges the whole
    // structure, before create, which replaces the file.
    EXPECT_EQ(fileBytes("KEEP.dbf"), "old content") << c.what;
    EXPECT_EQ(fault_.count(platform::Call::kCreateFile), 0u) << c.what;
    // makeTable released the borrowed area before the error was raised; afterwards the unwinding
    // would have skipped the release.
    EXPECT_TRUE(areaNumbers().empty()) << c.what;
  }

  // The limits themselves are accepted.
  Outcome out = createTable("MAX.dbf", maxFields);
  EXPECT_FALSE(out.unwound);
  EXPECT_EQ(fileBytes("MAX.dbf").size(), 32u * 2046 + 35);
  // E2 FF is 65506, the largest header length that fits, and FF 07 is 2047: 2046 one-byte fields
  // plus 1.
  EXPECT_EQ(fileBytes("MAX.dbf").substr(8, 4), hexBytes("E2 FF FF 07"));
  out = createTable("LONG.dbf", {{"A", "C", 65534, 0}});
  EXPECT_FALSE(out.unwound);
  // 65534 + 1 gives the largest record length two bytes can hold, 65535.
  EXPECT_EQ(fileBytes("LONG.dbf").substr(10, 2), hexBytes("FF FF"));
}

// These arguments are checked before a work area is selected or a driver looked up, so a refusal
// has nothing to give back.
TEST_F(DbCreateTest, ArgumentErrorsRaise1014AndMakeNothing) {
  const Value good = structureOf({{"A", "C", 1, 0}});
  // Wraps the given items as the one element of a structure, so that a case can break a single
  // item or the count of items.
  auto element = [](std::vector<Value> items) {
    core::List list(items.begin(), items.end());
    core::List outer;
    outer.push_back(Value::list(std::move(list)));
    return Value::list(std::move(outer));
  };
  // In "decimals left out" the fourth item is there but empty, so it passes the size check and
  // fails the number check; "three items" fails the size check itself.
  const struct {
    const char* what;
    std::vector<Value> args;
  } cases[] = {
      {"no arguments", {}},
      {"empty name", {Value::text(""), good}},
      {"name not a text", {Value::integer(7), good}},
      {"structure not a list", {Value::text("X.dbf"), Value::text("A")}},
      {"structure left out", {Value::text("X.dbf")}},
      {"empty structure", {Value::text("X.dbf"), Value::list({})}},
      {"element not a list", {Value::text("X.dbf"), Value::list(core::List(1, Value::text("A")))}},
      {"three items",
       {Value::text("X.dbf"), element({Value::text("A"), Value::text("C"), Value::integer(1)})}},
      {"length a text",
       {Value::text("X.dbf"),
        element({Value::text("A"), Value::text("C"), Value::text("1"), Value::integer(0)})}},
      {"name a number",
       {Value::text("X.dbf"),
        element({Value::integer(1), Value::text("C"), Value::integer(1), Value::integer(0)})}},
      {"decimals left out",
       {Value::text("X.dbf"),
        element({Value::text("A"), Value::text("C"), Value::integer(1), Value()})}},
      {"empty file part, no alias", {Value::text("data/"), good}},
      {"empty file part after a colon", {Value::text("c:"), good}},
  };
  // The directory must exist, or a file wrongly made for "data/" could not appear in it and the
  // is_empty check below would throw.
  std::filesystem::create_directory("data");
  for (const auto& c : cases) {
    raised().clear();
    expectCommandError(create(c.args), 1, 1014, "DBCREATE", c.what);
  }
  EXPECT_FALSE(std::filesystem::exists("X.dbf"));
  EXPECT_TRUE(std::filesystem::is_empty("data"));
  // Elements beyond the fourth are ignored.
  Outcome out =
      create({Value::text("X.dbf"), element({Value::text("A"), Value::text("C"), Value::integer(3),
                                             Value::integer(0), Value::text("extra")})});
  EXPECT_FALSE(out.unwound);
  // One descriptor and the usual 67 bytes: the extra fifth item adds nothing to the file.
  EXPECT_EQ(fileBytes("X.dbf").size(), 67u);
}

// A lower-case name that wasn't upper-cased would match no registered driver and end in 1/1015, as
// NOSUCH does.
TEST_F(DbCreateTest, DriverIsChosenByNameUpperCased) {
  const Value s = structureOf({{"BODY", "M", 10, 0}});
  Outcome out = create({Value::text("LOWER.dbf"), s, Value::text("dbfcdx")});
  EXPECT_FALSE(out.unwound);
  // F5 is the DBFCDX mark of a memo table; the DBF driver would have written 83.
  EXPECT_EQ(static_cast<unsigned char>(fileBytes("LOWER.dbf")[0]), 0xF5);

  out = create({Value::text("NONE.dbf"), s, Value::text("NOSUCH")});
  EXPECT_TRUE(out.unwound);
  ASSERT_EQ(raised().size(), 1u);
  EXPECT_EQ(raised()[0].genCode, 1);
  EXPECT_EQ(raised()[0].subCode, 1015);
  // insertCommandArea finds no driver and gives nothing, so DBCREATE fails before a field list or
  // file is begun.
  EXPECT_FALSE(std::filesystem::exists("NONE.dbf"));
  EXPECT_TRUE(areaNumbers().empty());
}

// A dot counts as the start of an extension unless it opens the file part (".dat") or belongs to a
// directory ("sub.d/A11"). A dot at the very end ("A8.") counts as an extension, so nothing is
// added.
TEST_F(DbCreateTest, TableExtensionIsAddedOnlyWhenThereIsNone) {
  const struct {
    const char* given;
    const char* made;
  } cases[] = {{"A7", "A7.dbf"},
               {"A7.DBF", "A7.DBF"},
               {".dat", ".dat.dbf"},
               {"A8.", "A8."},
               {"A9.old", "A9.old"},
               {"sub/A10", "sub/A10.dbf"},
               {"sub.d/A11", "sub.d/A11.dbf"}};
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory("sub.d");
  for (const auto& c : cases) {
    // "A7" and "A7.DBF" share the alias A7. The second creation works because the first gave its
    // area back and freed the alias.
    EXPECT_FALSE(createTable(c.given, {{"A", "C", 1, 0}}).unwound) << c.given;
    EXPECT_EQ(fileBytes(c.made).size(), 67u) << c.given;
  }
  EXPECT_FALSE(std::filesystem::exists("A7.DBF.dbf"));
  EXPECT_TRUE(raised().empty());
}

// T1 and T2 hold areas 1 and 2, so T3 borrows 3. DBCREATE must then select 2 again, or later
// commands would work on an area that is gone.
TEST_F(DbCreateTest, BorrowedAreaLeavesTheCurrentAreaAsItWas) {
  createTable("T1.dbf", testFields());
  createTable("T2.dbf", testFields());
  openTable("T1");
  openTable("T2");
  ASSERT_EQ(workAreas().currentNumber(), 2);
  fault_.clearCalls();
  EXPECT_FALSE(createTable("T3.dbf", testFields()).result.asLogical());
  EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(workAreas().currentNumber(), 2);
  ASSERT_NE(workAreas().current(), nullptr);
  // The number alone doesn't prove much: T2's file must still be open, so the creation neither
  // closed nor reopened the wrong area.
  EXPECT_NE(workAreas().current()->table.dataFile, files::kNoHandle);
  EXPECT_EQ(aliasArea("T2"), 2);
  EXPECT_EQ(aliasArea("T3"), 0);
}

// The three calls build on each other: OPEN1 stays in area 1, KEPT takes 2, OVER replaces KEPT at
// 2, and the memo table is opened last.
TEST_F(DbCreateTest, KeepOpenForms) {
  const Value s = structureOf({{"A", "C", 1, 0}});
  createTable("OPEN1.dbf", testFields());
  openTable("OPEN1");

  // True: the lowest free area, which stays current and open; exclusive
  // while the exclusive setting is on.
  Outcome out = create({Value::text("KEPT.dbf"), s, Value(), Value::logical(true)});
  ASSERT_FALSE(out.unwound);
  EXPECT_TRUE(out.result.asLogical());
  EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1, 2}));
  ASSERT_NE(workAreas().current(), nullptr);
  EXPECT_EQ(workAreas().current()->number, 2);
  EXPECT_NE(workAreas().current()->table.dataFile, files::kNoHandle);
  // reopen sets shared to the opposite of the exclusive setting at that moment, so the setting
  // changed further down affects the later tables and not this one.
  EXPECT_FALSE(workAreas().current()->table.shared);
  EXPECT_EQ(aliasArea("KEPT"), 2);
  EXPECT_EQ(workAreas().current()->table.fields.size(), 1u);

  // False: the table of the current area is closed and the new one takes
  // its number; shared when the exclusive setting is off.
  tableSettings().exclusive = false;
  out = create({Value::text("OVER.dbf"), s, Value(), Value::logical(false)});
  ASSERT_FALSE(out.unwound);
  EXPECT_TRUE(out.result.asLogical());
  EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(workAreas().current()->number, 2);
  EXPECT_TRUE(workAreas().current()->table.shared);
  // Closing KEPT must free its alias as well as its area; its file stays on disk, as the size
  // check shows.
  EXPECT_EQ(aliasArea("KEPT"), 0);
  EXPECT_EQ(aliasArea("OVER"), 2);
  EXPECT_EQ(fileBytes("KEPT.dbf").size(), 67u);
  EXPECT_EQ(fileBytes("OVER.dbf").size(), 67u);

  // Kept open, a memo table has both files open and its memo file stamped.
  out = create(
      {Value::text("MEMO.dbf"), structureOf({{"B", "M", 10, 0}}), Value(), Value::logical(true)});
  EXPECT_TRUE(out.result.asLogical());
  EXPECT_NE(workAreas().current()->table.memoFile, files::kNoHandle);
  // The length 8 is given because the text ends in a NUL that counts as part of the stamp; without
  // it the string would stop after 7 characters.
  EXPECT_EQ(fileBytes("MEMO.fpt").substr(8, 8), std::string("Quillon\0", 8));
  EXPECT_TRUE(raised().empty());
}

TEST_F(DbCreateTest, FileThatCannotBeMadeIsRetriedWhileTheHookSaysSo) {
  // The failure is planned for the next kCreateFile alone, so the second try, after the hook's
  // answer, succeeds and the command ends normally with one record raised.
  fault_.failCall(platform::Call::kCreateFile, 1, platform::Win32Error::kAccessDenied);
  answer({Answer::kRetry});
  Outcome out = createTable("RETRY.dbf", testFields());
  EXPECT_FALSE(out.unwound);
  ASSERT_EQ(raised().size(), 1u);
  const testing::Raised& r = raised()[0];
  EXPECT_EQ(r.genCode, 20);
  EXPECT_EQ(r.subCode, 1004);
  EXPECT_EQ(r.description, "Create error");
  EXPECT_EQ(r.subSystem, "DBFCDX");
  EXPECT_EQ(r.severity, 2);
  EXPECT_EQ(r.fileName, "RETRY.dbf");
  EXPECT_EQ(r.flags, errors::ErrorFlags::CanRetry);
  // The driver raises this error, so Operation is empty and the subsystem is the driver's name,
  // where the command's errors say DBCREATE and DBCMD.
  EXPECT_EQ(r.operation, "");
  EXPECT_EQ(fileBytes("RETRY.dbf"), testTableBytes("7D 03 07"));

  // The same record goes out at every try; giving up ends the creation.
  raised().clear();
  fault_.failCall(platform::Call::kCreateFile, 1, platform::Win32Error::kAccessDenied);
  fault_.failCall(platform::Call::kCreateFile, 2, platform::Win32Error::kAccessDenied);
  // The answers are used in order, one for each record raised: the first failure is retried, the
  // second gives up.
  answer({Answer::kRetry, Answer::kQuit});
  out = createTable("GIVEUP.dbf", testFields());
  EXPECT_TRUE(out.unwound);
  ASSERT_EQ(raised().size(), 2u);
  // tries counts the attempts already retried: 0 in the first record, 1 after one retry.
  EXPECT_EQ(raised()[0].tries, 0);
  EXPECT_EQ(raised()[1].tries, 1);
  EXPECT_FALSE(std::filesystem::exists("GIVEUP.dbf"));
}

TEST_F(DbCreateTest, NoFreeSlotIsACreateError) {
  std::vector<files::Handle> held;
  // Creates files until the layer has no handle left to give, so DBCREATE meets a full handle
  // table whatever its size.
  for (files::Handle h; (h = layer_.create("slot" + std::to_string(held.size()),
                                           files::AttrNormal)) != files::kNoHandle;)
    held.push_back(h);
  Outcome out = createTable("FULL.dbf", testFields());
  EXPECT_TRUE(out.unwound);
  ASSERT_EQ(raised().size(), 1u);
  EXPECT_EQ(raised()[0].genCode, 20);
  EXPECT_EQ(layer_.lastError(), files::Code::kTooManyOpen);
  // The creation fails for want of a slot, and no empty file may be left behind at the name.
  EXPECT_FALSE(std::filesystem::exists("FULL.dbf"));
  for (files::Handle h : held) layer_.close(h);
}

TEST_F(DbCreateTest, FailedWriteIsAWriteErrorAndKeepsWhatWasWritten) {
  // Each write of a creation that fails or falls short, a failed positioning
  // before the header included, closes the file with the bytes written so
  // far and raises 24/1010 with the file's name and the file layer's code.
  // The hook ends the run there; the shutdown's close adds nothing.
  using platform::Call;
  using platform::FaultPlatform;
  using platform::Win32Error::kDiskFull;
  // bytesLeft is the size the failed file must have afterwards, and osCode is 0 for a write cut
  // short, since the system reported no error there.
  struct Case {
    const char* what;
    const char* driver;
    std::vector<Def> fields;
    std::function<void(FaultPlatform&)> fault;
    std::string failedFile;
    std::size_t bytesLeft;
    std::uint16_t osCode;
  };
  const std::vector<Def> memoFields = {{"BODY", "M", 10, 0}};
  // Writes are counted over both files: 1 is the 32-byte header, 2 the descriptor block, 3 the
  // closing bytes and 4 the memo file. So a block cut to 10 bytes leaves 32 + 10 = 42, and failing
  // closing bytes leave 32 + 7 * 32 = 256.
  const Case cases[] = {
      {"header write fails on a full disk", "", testFields(),
       [](FaultPlatform& f) { f.failCall(Call::kWriteFile, 1, kDiskFull); }, "W.dbf", 0,
       files::Code::kNoSpace},
      {"header write cut short", "", testFields(),
       [](FaultPlatform& f) { f.shortenCall(Call::kWriteFile, 1, 5); }, "W.dbf", 5, 0},
      {"positioning before the header fails", "", testFields(),
       [](FaultPlatform& f) {
         f.failCall(Call::kSetFilePointer, 1, platform::Win32Error::kInvalidHandle);
       },
       "W.dbf", 0, files::Code::kBadHandle},
      {"descriptor block fails", "", testFields(),
       [](FaultPlatform& f) { f.failCall(Call::kWriteFile, 2, kDiskFull); }, "W.dbf", 32,
       files::Code::kNoSpace},
      {"descriptor block cut short", "", testFields(),
       [](FaultPlatform& f) { f.shortenCall(Call::kWriteFile, 2, 10); }, "W.dbf", 42, 0},
      {"closing bytes fail", "", testFields(),
       [](FaultPlatform& f) { f.failCall(Call::kWriteFile, 3, kDiskFull); }, "W.dbf", 256,
       files::Code::kNoSpace},
      {"memo file write fails", "", memoFields,
       [](FaultPlatform& f) { f.failCall(Call::kWriteFile, 4, kDiskFull); }, "W.fpt", 0,
       files::Code::kNoSpace},
      {"memo file write cut short under DBF", "DBF", memoFields,
       [](FaultPlatform& f) { f.shortenCall(Call::kWriteFile, 4, 100); }, "W.dbt", 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    raised().clear();
    c.fault(fault_);
    Outcome out = create({Value::text("W.dbf"), structureOf(c.fields), Value::text(c.driver)});
    EXPECT_TRUE(out.unwound);
    ASSERT_EQ(raised().size(), 1u);
    const testing::Raised& r = raised()[0];
    EXPECT_EQ(r.genCode, 24);
    EXPECT_EQ(r.subCode, 1010);
    EXPECT_EQ(r.description, "Write error");
    EXPECT_EQ(r.subSystem, *c.driver != '\0' ? c.driver : "DBFCDX");
    EXPECT_EQ(r.severity, 2);
    EXPECT_EQ(r.fileName, c.failedFile);
    EXPECT_EQ(r.osCode, c.osCode);
    EXPECT_EQ(r.flags, errors::ErrorFlags::CanRetry);
    EXPECT_EQ(r.operation, "");
    EXPECT_EQ(r.tries, 0);
    // The unwinding skipped makeTable's release, so the area is still in the list. Closing it
    // here, before the size check, shows that the close writes nothing more to the cut file.
    scope_.workAreas().closeAll();
    EXPECT_EQ(fileBytes(c.failedFile).size(), c.bytesLeft);
    if (c.failedFile != "W.dbf") {
      // The memo file is written after the table file is complete, so its failure leaves a whole
      // 67-byte table beside it.
      EXPECT_EQ(fileBytes("W.dbf").size(), 67u);
    }
    EXPECT_TRUE(areaNumbers().empty());
    EXPECT_EQ(lowestFreeSlot(), 4);
  }
}

TEST_F(DbCreateTest, WriteErrorRetryMakesTheFileAgainFromTheStart) {
  fault_.shortenCall(platform::Call::kWriteFile, 2, 10);
  answer({Answer::kRetry});
  // Empties the record of calls; the shortened write planned above stays in force, as the error
  // below shows.
  fault_.clearCalls();
  Outcome out = createTable("AGAIN.dbf", testFields());
  ASSERT_FALSE(out.unwound);
  EXPECT_TRUE(out.result.isLogical() && !out.result.asLogical());
  ASSERT_EQ(raised().size(), 1u);
  EXPECT_EQ(raised()[0].genCode, 24);
  EXPECT_EQ(fileBytes("AGAIN.dbf"), testTableBytes("7D 03 07"));
  // The cut file is closed, made anew (cut to 0 bytes) and written whole.
  std::vector<std::string> steps;
  // Both tries' handles are collected, so later calls can be matched to this file by handle alone.
  std::set<platform::OsHandle> handles;
  for (const platform::CallRecord& c : fileCalls()) {
    if (c.call == platform::Call::kCreateFile && c.text == "AGAIN.dbf") {
      EXPECT_EQ(c.b, static_cast<std::int64_t>(platform::Disposition::kCreateAlways));
      handles.insert(c.handle);
      steps.push_back("create");
    } else if (handles.count(c.handle) != 0) {
      // The bytes a write got through, the distance a positioning moved.
      std::string step = platform::callName(c.call);
      if (c.call == platform::Call::kWriteFile) step += " " + std::to_string(c.b);
      if (c.call == platform::Call::kSetFilePointer) step += " " + std::to_string(c.a);
      steps.push_back(step);
    }
  }
  // The first try stops at the 10 bytes and closes the file. The second starts again at the create
  // rather than at the missing bytes, and writes 32 + 224 + 3 = 259 bytes.
  const std::vector<std::string> expected = {
      "create",        "SetFilePointer 0", "WriteFile 32",     "WriteFile 10",
      "CloseHandle",   "create",           "SetFilePointer 0", "WriteFile 32",
      "WriteFile 224", "WriteFile 3",      "DuplicateHandle",  "CloseHandle"};
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(areaNumbers().empty());
  EXPECT_EQ(lowestFreeSlot(), 4);

  // Every failure launches the same record, with the code of that failure.
  raised().clear();
  // The first try ends at its header write, so the second planned write is the header of the
  // second try, cut to 5 bytes. That is why the file ends with 5 bytes.
  fault_.failCall(platform::Call::kWriteFile, 1, platform::Win32Error::kDiskFull);
  fault_.shortenCall(platform::Call::kWriteFile, 2, 5);
  answer({Answer::kRetry, Answer::kQuit});
  out = createTable("FULL.dbf", testFields());
  EXPECT_TRUE(out.unwound);
  ASSERT_EQ(raised().size(), 2u);
  EXPECT_EQ(raised()[0].tries, 0);
  EXPECT_EQ(raised()[0].osCode, files::Code::kNoSpace);
  EXPECT_EQ(raised()[1].tries, 1);
  // The code belongs to the second failure: a short write reports 0, and the disk-full code of the
  // first try must not linger.
  EXPECT_EQ(raised()[1].osCode, 0);
  EXPECT_EQ(raised()[1].genCode, 24);
  EXPECT_EQ(fileBytes("FULL.dbf").size(), 5u);
}

}  // namespace
}  // namespace qn::tables
