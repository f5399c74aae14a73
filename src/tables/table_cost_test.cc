// What a table costs in calls of the operating system: a new table without
// memo fields one create, one positioning, three writes, one flush and one
// close; an open one read of the header and one of the descriptors; and
// opening and closing write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
  for (std::size_t i = 0; i < n; ++i) defs.push_back({"F" + std::to_string(i), "C", 10, 0});
  return defs;
}

// The most calls of each kind that touch files; a kind left out may not be
// called at all.
using Budget = std::map<Call, std::size_t>;

class TableCostTest : public testing::TableFixture {
 protected:
  // Checks the recorded file calls against `budget`, each kind on its own.
  void expectWithin(const Budget& budget, std::size_t n) const {
    std::map<Call, std::size_t> made;
    for (const CallRecord& c : fileCalls()) ++made[c.call];
    for (const auto& [call, count] : made) {
      auto allowed = budget.find(call);
      EXPECT_LE(count, allowed == budget.end() ? 0 : allowed->second)
          << platform::callName(call) << ", " << n << " fields";
    }
  }
};

TEST_F(TableCostTest, NewTableCostsOneCreateOneSeekThreeWritesOneFlushOneClose) {
  const Budget budget = {{Call::kCreateFile, 1},
                         {Call::kSetFilePointer, 1},
                         {Call::kWriteFile, 3},
                         {Call::kDuplicateHandle, 1},
                         {Call::kCloseHandle, 2}};
  for (std::size_t n : {1u, 7u, 100u, 2046u}) {
    fault_.clearCalls();
    ASSERT_FALSE(createTable("COST.dbf", fields(n)).unwound);
    expectWithin(budget, n);

    // The file is made anew, the header written at its start, then the
    // descriptors and the closing bytes; the flush closes a duplicate and
    // the close the file itself.
    const std::vector<CallRecord> calls = fileCalls();
    auto create = std::find_if(calls.begin(), calls.end(),
                               [](const CallRecord& c) { return c.call == Call::kCreateFile; });
    ASSERT_NE(create, calls.end()) << n;
    const platform::OsHandle file = create->handle;
    EXPECT_EQ(create->text, "COST.dbf");
    EXPECT_EQ(create->b, static_cast<std::int64_t>(platform::Disposition::kCreateAlways));
    std::vector<std::int64_t> writes;
    std::vector<platform::OsHandle> closed;
    platform::OsHandle duplicate = platform::kInvalidHandle;
    for (const CallRecord& c : calls) {
      if (c.call == Call::kSetFilePointer) {
        EXPECT_EQ(c.a, 0) << n;
        EXPECT_EQ(c.b, static_cast<std::int64_t>(platform::MoveMethod::kBegin)) << n;
      } else if (c.call == Call::kWriteFile) {
        EXPECT_EQ(c.handle, file) << n;
        writes.push_back(c.a);
      } else if (c.call == Call::kDuplicateHandle) {
        duplicate = c.b;
      } else if (c.call == Call::kCloseHandle) {
        closed.push_back(c.handle);
      }
    }
    EXPECT_EQ(writes, (std::vector<std::int64_t>{32, static_cast<std::int64_t>(32 * n), 3})) << n;
    EXPECT_NE(duplicate, file);
    EXPECT_EQ(closed, (std::vector<platform::OsHandle>{duplicate, file})) << n;
  }
}

TEST_F(TableCostTest, OpenReadsTheHeaderAndTheDescriptorsOnceAndWritesNothing) {
  // A shared open positions three times: the header, the descriptors and the
  // end, for the record count.
  const Budget budget = {{Call::kCreateFile, 1},
                         {Call::kReadFile, 2},
                         {Call::kSetFilePointer, 3},
                         {Call::kDuplicateHandle, 1},
                         {Call::kCloseHandle, 2}};
  for (std::size_t n : {1u, 7u, 2046u}) {
    createTable("COST.dbf", fields(n));
    const std::string before = fileBytes("COST.dbf");
    for (bool shared : {true, false}) {
      fault_.clearCalls();
      ASSERT_FALSE(openTable("COST", shared).unwound);
      workAreas().closeAll();
      expectWithin(budget, n);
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
