// A FIFO named like a table: DBUSEAREA raises an open error at once, in both
// open modes, instead of waiting for the other end of the FIFO, and DBCREATE
// a create error, writing nothing into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/special_files.h"
#include "tables/table_test_fixture.h"

namespace qn::tables {
namespace {

using core::Value;

class DbUseAreaPosixTest : public testing::TableFixture {};

TEST_F(DbUseAreaPosixTest, AFifoNamedLikeATableIsAnOpenError) {
  ASSERT_TRUE(test_support::makeFifo("A1.dbf"));
  test_support::Watchdog watchdog(20);
  const int freeSlot = lowestFreeSlot();
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "read-write");
    raised().clear();
    const Outcome out = use({Value::logical(true), Value(), Value::text("A1"), Value(),
                             Value::logical(true), Value::logical(readOnly)});
    EXPECT_FALSE(out.unwound);
    ASSERT_EQ(raised().size(), 1u);
    EXPECT_EQ(raised()[0].genCode, 21);
    EXPECT_EQ(raised()[0].subCode, 1001);
    EXPECT_EQ(raised()[0].description, "Open error");
    EXPECT_EQ(raised()[0].fileName, "A1.dbf");
    EXPECT_EQ(raised()[0].flags, 5u);
    EXPECT_EQ(layer_.lastError(), files::Code::kAccess);
    EXPECT_TRUE(areaNumbers().empty());
    EXPECT_EQ(aliasArea("A1"), 0);
    EXPECT_EQ(lowestFreeSlot(), freeSlot);
  }

  raised().clear();
  const Outcome made = createTable("A1.dbf", {{"NAME", "C", 10, 0}});
  ASSERT_EQ(raised().size(), 1u);
  EXPECT_EQ(raised()[0].genCode, 20);
  EXPECT_EQ(raised()[0].subCode, 1004);
  EXPECT_EQ(raised()[0].fileName, "A1.dbf");
  EXPECT_TRUE(made.unwound);
  EXPECT_EQ(lowestFreeSlot(), freeSlot);
}

}  // namespace
}  // namespace qn::tables
