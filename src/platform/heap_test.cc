/*
 * Checks the failure-injecting heap by setting a plan, running allocations and reading the count
 * kept since that plan.
 */
#include <gtest/gtest.h>

#include <vector>

#include "testing/heap_fault.h"

namespace qn::platform {
namespace {

class HeapTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so no plan outlasts its test.
  ~HeapTest() override { planHeapFailure(0, false); }

  // Asks for `n` blocks; which of them came back null, counting from 1.
  static std::vector<int> failedOf(int n) {
    std::vector<int> failed;
    for (int i = 1; i <= n; ++i) {
      void* block = heapAllocate(8);
      if (block == nullptr) failed.push_back(i);
      heapRelease(block, 8);
    }
    return failed;
  }
};

TEST_F(HeapTest, PlannedFailuresFallOnTheNthAllocationFromThePlan) {
  const struct {
    std::uint64_t nth;
    bool onward;
    std::vector<int> failed;
  } cases[] = {
      {0, false, {}},  {0, true, {}},        {1, false, {1}},
      {3, false, {3}}, {3, true, {3, 4, 5}}, {6, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nth << (c.onward ? " onward" : ""));
    planHeapFailure(c.nth, c.onward);
    EXPECT_EQ(failedOf(5), c.failed);
    // Refused requests count too: with 3 onward, two succeed and three fail, still 5. Each plan
    // restarts the count, or the second case would see 10.
    EXPECT_EQ(heapAllocationsCounted(), 5u);
  }
}

TEST_F(HeapTest, BlocksAreUsableAndZeroBytesGiveABlock) {
  planHeapFailure(0, false);
  auto* bytes = static_cast<unsigned char*>(heapAllocate(0));
  ASSERT_NE(bytes, nullptr);
  bytes[0] = 0xAB;
  heapRelease(bytes, 0);
  heapRelease(nullptr, 0);
  // Releases, the null one included, leave the count at 1.
  EXPECT_EQ(heapAllocationsCounted(), 1u);
}

}  // namespace
}  // namespace qn::platform
