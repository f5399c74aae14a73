// What another process may do to a table's name while DBCREATE makes it, and
// what a user's umask may leave a new table: a link planted at the name
// between the erase and the create, symbolic or hard, is never written
// through, and a table made with no permission at all is made whole before
// its open is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/special_files.h"
#include "tables/table_test_fixture.h"

namespace qn::tables {
namespace {

namespace fs = std::filesystem;

class DbCreatePosixTest : public testing::TableFixture {};

TEST_F(DbCreatePosixTest, ALinkPlantedBeforeTheCreateIsAnErrorNeverWrittenThrough) {
  fs::create_directory("outside");
  writeBytes("outside/victim.txt", "victim");
  const struct {
    const char* table;
    const char* target;
    bool hard;
  } cases[] = {{"A1.dbf", "outside/victim.txt", false},
               {"A2.dbf", "outside/none.dbf", false},
               {"A3.dbf", "outside/victim.txt", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    raised().clear();
    // As the program does: the name is erased, and then, before the create
    // opens it, another process plants the link.
    writeBytes(c.table, "old table");
    ASSERT_EQ(layer_.remove(c.table), 0);
    fault_.beforeCall(platform::Call::kCreateFile, 1, [&c] {
      if (c.hard)
        fs::create_hard_link(c.target, c.table);
      else
        fs::create_symlink(c.target, c.table);
    });
    EXPECT_TRUE(createTable(c.table, testing::testFields()).unwound);
    ASSERT_EQ(raised().size(), 1u);
    EXPECT_EQ(raised()[0].description, "Create error");
    EXPECT_EQ(raised()[0].genCode, 20);
    EXPECT_EQ(raised()[0].fileName, c.table);
    EXPECT_EQ(layer_.lastError(), files::Code::kAccess);
    if (c.hard)
      EXPECT_EQ(fs::hard_link_count(c.table), 2u);
    else
      EXPECT_EQ(fs::read_symlink(c.table), c.target);
  }
  EXPECT_EQ(fileBytes("outside/victim.txt"), "victim");
  EXPECT_FALSE(fs::exists("outside/none.dbf"));
}

TEST_F(DbCreatePosixTest, ATableMadeWithNoPermissionIsWholeAndThenCannotBeOpened) {
  {
    const test_support::UmaskScope umask(0777);
    EXPECT_FALSE(createTable("A1.dbf", testing::testFields()).unwound);
  }
  EXPECT_TRUE(raised().empty());
  EXPECT_EQ(fs::file_size("A1.dbf"), 259u);
  EXPECT_EQ(fs::status("A1.dbf").permissions(), fs::perms::none);
  openTable("A1");
  ASSERT_EQ(raised().size(), 1u);
  EXPECT_EQ(raised()[0].description, "Open error");
  EXPECT_EQ(layer_.lastError(), files::Code::kAccess);
  fs::permissions("A1.dbf", fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace qn::tables
