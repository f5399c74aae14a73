/*
 * Checks the error record: its defaults, the filling from arguments, the flag bits and the
 * description table.
 */
#include "errors/error.h"

#include <gtest/gtest.h>

namespace qn::errors {
namespace {

// These four members are not among errorNewRuntime's arguments, so both ways of making a record
// must leave them at the same defaults.
void expectNewRecordMembers(const Error& e) {
  EXPECT_TRUE(e.Args.isInteger());
  EXPECT_EQ(e.Args.asInteger(), 0);
  EXPECT_TRUE(e.Cargo.isNil());
  EXPECT_TRUE(e.FileName.empty());
  EXPECT_EQ(e.Tries, 0);
}

TEST(ErrorTest, NewRecordHoldsTheDefaults) {
  const Error e = ERRORNEW();
  expectNewRecordMembers(e);
  EXPECT_FALSE(e.CanDefault);
  EXPECT_FALSE(e.CanRetry);
  EXPECT_FALSE(e.CanSubstitute);
  EXPECT_TRUE(e.Description.empty());
  EXPECT_TRUE(e.Operation.empty());
  EXPECT_TRUE(e.SubSystem.empty());
  EXPECT_EQ(e.GenCode, 0);
  EXPECT_EQ(e.OsCode, 0);
  EXPECT_EQ(e.Severity, 0);
  EXPECT_EQ(e.SubCode, 0);
  EXPECT_EQ(e.flags(), 0u);
}

TEST(ErrorTest, RuntimeRecordFillsDefaultsForWhatIsLeftOut) {
  // Null subsystem, description and operation ask for the defaults; flags 5 is CanRetry (1) and
  // CanDefault (4).
  const Error e = errorNewRuntime(2, nullptr, 21, 1001, nullptr, nullptr, 0, 5);
  expectNewRecordMembers(e);
  EXPECT_EQ(e.Severity, 2);
  EXPECT_EQ(e.SubSystem, "BASE");
  EXPECT_EQ(e.GenCode, 21);
  EXPECT_EQ(e.SubCode, 1001);
  EXPECT_EQ(e.Description, "Open error");
  EXPECT_TRUE(e.Operation.empty());
  EXPECT_EQ(e.OsCode, 0);
  EXPECT_TRUE(e.CanRetry);
  EXPECT_TRUE(e.CanDefault);
  EXPECT_FALSE(e.CanSubstitute);
  EXPECT_EQ(e.flags(), 5u);

  // Here all three texts are given, so neither "BASE" nor the table's "Argument error" for code 1
  // may appear.
  const Error given = errorNewRuntime(2, "DBCMD", 1, 7, "Own text", "DBUSEAREA", 32, 2);
  expectNewRecordMembers(given);
  EXPECT_EQ(given.SubSystem, "DBCMD");
  EXPECT_EQ(given.Description, "Own text");
  EXPECT_EQ(given.Operation, "DBUSEAREA");
  EXPECT_EQ(given.OsCode, 32);
  EXPECT_EQ(given.flags(), ErrorFlags::CanSubstitute);
  // An empty description is kept, not replaced by the table's.
  EXPECT_TRUE(errorNewRuntime(2, nullptr, 21, 0, "", nullptr, 0, 0).Description.empty());
}

TEST(ErrorTest, FlagsSetAllThreeMembersAndReadBack) {
  Error e;
  // The same record goes through all eight combinations, so each pass must also clear what the
  // last one set: from 3 to 4, two members go off and one comes on.
  for (std::uint32_t bits = 0; bits < 8; ++bits) {
    e.setFlags(bits);
    EXPECT_EQ(e.flags(), bits);
    EXPECT_EQ(e.CanRetry, (bits & 1) != 0);
    EXPECT_EQ(e.CanSubstitute, (bits & 2) != 0);
    EXPECT_EQ(e.CanDefault, (bits & 4) != 0);
  }
  // Of the low three bits only the one worth 2 is clear, which leaves 1 + 4 = 5.
  e.setFlags(0xFFFFFFFDu);  // other bits are not members
  EXPECT_EQ(e.flags(), 5u);
}

TEST(ErrorTest, DescriptionsOfGeneralCodes) {
  // The codes sit on both sides of the gaps in the table, such as 8 and 9, 29 and 30 or 45 and 46,
  // and of its end at 50 and 51. A row that slipped by one place would show up there.
  const struct {
    std::uint32_t code;
    const char* text;
  } cases[] = {
      {0, "Unknown error"},
      {1, "Argument error"},
      {8, "Operation too complex"},
      {9, ""},
      {10, ""},
      {11, "Memory low"},
      {18, "Alias already in use"},
      {19, ""},
      {20, "Create error"},
      {21, "Open error"},
      {25, "Print error"},
      {26, ""},
      {29, ""},
      {30, "Operation not supported"},
      {41, "Lock Failure"},
      {42, ""},
      {45, ""},
      {46, "array access"},
      {50, "conditional"},
      {51, ""},
      {9001, ""},
      {0xFFFFFFFFu, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(errorDescription(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace qn::errors
