// The rules that both table commands apply to the alias they are given or
// take from the file's base name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tables/table_test_fixture.h"

namespace qn::tables {
namespace {

using core::Value;
using testing::testFields;

class TableCommandTest : public testing::TableFixture {
 protected:
  std::string currentAlias() {
    return std::string(aliasRegistry().nameOf(workAreas().current()->alias));
  }
};

// A given one-character alias that the rule refuses (names_test holds the
// rule itself) ends either command with 18/1011 and the command's name as
// Operation before a file is touched or an area is left; one that the rule
// accepts is taken, upper-cased, and so is a one-character base name.
TEST_F(TableCommandTest, BothCommandsApplyTheOneCharacterAliasRule) {
  createTable("T.dbf", {{"A", "C", 1, 0}});
  const Value structure = testing::structureOf({{"A", "C", 1, 0}});
  const struct {
    const char* command;
    std::function<Outcome(const std::string& alias)> run;
  } commands[] = {
      {"DBUSEAREA",
       [&](const std::string& alias) {
         return use({Value::logical(true), Value(), Value::text("T"), Value::text(alias)});
       }},
      {"DBCREATE",
       [&](const std::string& alias) {
         return create(
             {Value::text("R.dbf"), structure, Value(), Value::logical(true), Value::text(alias)});
       }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    for (const char* refused : {"b", "5", "A", "M", "k"}) {
      raised().clear();
      fault_.clearCalls();
      expectCommandError(c.run(refused), 18, 1011, c.command, refused);
      EXPECT_EQ(fault_.count(platform::Call::kCreateFile), 0u) << refused;
      EXPECT_TRUE(areaNumbers().empty()) << refused;
    }
    raised().clear();
    for (const char* accepted : {"l", "N", "x"}) {
      EXPECT_FALSE(c.run(accepted).unwound) << accepted;
      EXPECT_EQ(currentAlias(), std::string(1, accepted[0] & ~0x20)) << accepted;
      workAreas().releaseCurrent();
    }
    EXPECT_TRUE(raised().empty());
  }
  // An alias taken from a one-character base name is not checked.
  EXPECT_FALSE(openTable("T").unwound);
  EXPECT_EQ(currentAlias(), "T");
  EXPECT_FALSE(createTable("B.dbf", {{"A", "C", 1, 0}}).unwound);
  EXPECT_TRUE(raised().empty());
}

// An alias that an open area holds, given or taken from the file's base
// name, is refused by either command with 18/1011, and no file is opened or
// made: DBCREATE refuses it itself, with its name as Operation; DBUSEAREA's
// driver finds it bound as it binds it, with the alias as Operation. The
// open area keeps the alias and its file.
TEST_F(TableCommandTest, AnAliasThatAnOpenAreaHoldsIsRefused) {
  createTable("HELD.dbf", testFields());
  createTable("OTHER.dbf", testFields());
  std::filesystem::create_directory("sub");
  writeBytes("sub/HELD.dbf", fileBytes("HELD.dbf"));
  openTable("HELD");
  const Value structure = testing::structureOf({{"A", "C", 1, 0}});
  const struct {
    const char* what;
    std::vector<Value> args;
    bool create;
    const char* operation;
    const char* untouched;  // a file the command must not make
  } cases[] = {
      {"DBUSEAREA, given",
       {Value::logical(true), Value(), Value::text("OTHER"), Value::text("held")},
       false,
       "held",
       nullptr},
      {"DBUSEAREA, from the base name",
       {Value::logical(true), Value(), Value::text("sub/HELD")},
       false,
       "HELD",
       nullptr},
      {"DBCREATE, given",
       {Value::text("NEW.dbf"), structure, Value(), Value(), Value::text("held")},
       true,
       "DBCREATE",
       "NEW.dbf"},
      {"DBCREATE, from the base name",
       {Value::text("new/HELD.dbf"), structure},
       true,
       "DBCREATE",
       "new/HELD.dbf"},
  };
  std::filesystem::create_directory("new");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    raised().clear();
    fault_.clearCalls();
    expectCommandError(c.create ? create(c.args) : use(c.args), 18, 1011, c.operation, c.what);
    ASSERT_EQ(raised().size(), 1u);
    EXPECT_EQ(raised()[0].fileName, "");
    EXPECT_EQ(fault_.count(platform::Call::kCreateFile), 0u);
    if (c.untouched != nullptr) {
      EXPECT_FALSE(std::filesystem::exists(c.untouched));
    }
    // A refused open leaves its area current, as the unwinding left it;
    // DBUSEAREA would release it had the hook returned.
    if (areaNumbers().size() == 2) workAreas().releaseCurrent();
    EXPECT_EQ(areaNumbers(), (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(aliasArea("HELD"), 1);
    EXPECT_EQ(lowestFreeSlot(), 5);  // area 1 still holds its file
  }
}

}  // namespace
}  // namespace qn::tables
