// What a table costs in calls of the operating system: a new table without
// memo fields one create, one positioning, three writes, one flush and one
// close; an open one read of the header and one of the descriptors; and
// opening and closing write nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/table_test_fixture.h"

namespace qn::tables {
namespace {

using platform::Call;
using platform::CallRecord;
using testing::Def;

std::vector<Def> fields(std::size_t n) {
  std::vector<Def> defs;
  for (std::size_t i = 0; i < n; ++i) {
    std::string name = "F";
    name += std::to_string(i);
    defs.push_back({name, "C", 10, 0});
  }
  return defs;
}

class TableCostTest : public testing::TableFixture {};

TEST_F(TableCostTest, NewTableCostsOneCreateOneSeekThreeWritesOneFlushOneClose) {
  for (std::size_t n : {1u, 7u, 100u, 2046u}) {
    fault_.clearCalls();
    ASSERT_FALSE(createTable("COST.dbf", fields(n)).unwound);
    const std::vector<CallRecord> calls = fileCalls();
    ASSERT_EQ(calls.size(), 8u) << n;
    const platform::OsHandle file = calls[0].handle;
    EXPECT_EQ(calls[0].call, Call::kCreateFile);
    EXPECT_EQ(calls[0].text, "COST.dbf");
    EXPECT_EQ(calls[0].b, static_cast<std::int64_t>(platform::Disposition::kCreateAlways));
    EXPECT_EQ(calls[1].call, Call::kSetFilePointer);
    EXPECT_EQ(calls[1].a, 0);
    EXPECT_EQ(calls[1].b, static_cast<std::int64_t>(platform::MoveMethod::kBegin));
    const std::int64_t sizes[] = {32, static_cast<std::int64_t>(32 * n), 3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(calls[2 + i].call, Call::kWriteFile) << n;
      EXPECT_EQ(calls[2 + i].handle, file) << n;
      EXPECT_EQ(calls[2 + i].a, sizes[i]) << n;
    }
    EXPECT_EQ(calls[5].call, Call::kDuplicateHandle);
    EXPECT_EQ(calls[6].call, Call::kCloseHandle);
    EXPECT_NE(calls[6].handle, file);  // the duplicate
    EXPECT_EQ(calls[7].call, Call::kCloseHandle);
    EXPECT_EQ(calls[7].handle, file);
  }
}

TEST_F(TableCostTest, OpenReadsTheHeaderAndTheDescriptorsOnceAndWritesNothing) {
  for (std::size_t n : {1u, 7u, 2046u}) {
    createTable("COST.dbf", fields(n));
    const std::string before = fileBytes("COST.dbf");
    for (bool shared : {true, false}) {
      fault_.clearCalls();
      ASSERT_FALSE(openTable("COST", shared).unwound);
      workAreas().closeAll();
      std::vector<std::int64_t> reads;
      for (const CallRecord& c : fileCalls()) {
        EXPECT_NE(c.call, Call::kWriteFile);
        EXPECT_NE(c.call, Call::kSetEndOfFile);
        if (c.call == Call::kReadFile) reads.push_back(c.a);
      }
      EXPECT_EQ(reads, (std::vector<std::int64_t>{32, static_cast<std::int64_t>(32 * n)})) << n;
      EXPECT_EQ(fault_.count(Call::kCreateFile), 1u);
    }
    EXPECT_EQ(fileBytes("COST.dbf"), before);
  }
}

}  // namespace
}  // namespace qn::tables
