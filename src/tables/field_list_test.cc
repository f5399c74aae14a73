#include "tables/field_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace qn::tables {
namespace {

// A list in place and one that has outgrown it keep their fields through
// every move, and the list moved from is left empty, in place, and usable.
TEST(FieldListTest, FieldsSurviveGrowthAndMoves) {
  for (std::size_t n : {std::size_t{0}, std::size_t{3}, FieldList::kInPlace,
                        FieldList::kInPlace + 1, std::size_t{40}}) {
    FieldList list;
    for (std::size_t i = 0; i < n; ++i)
      list.emplace_back("f" + std::to_string(i), 'N', static_cast<std::uint16_t>(i + 1), 0,
                        static_cast<std::uint16_t>(i));
    auto expectFields = [n](const FieldList& fields) {
      ASSERT_EQ(fields.size(), n);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(fields[i].name.inPlaceChars(), "F" + std::to_string(i)) << n;
        EXPECT_EQ(fields[i].length, i + 1) << n;
        EXPECT_EQ(fields[i].offset, i) << n;
      }
    };
    expectFields(list);
    FieldList moved(std::move(list));
    expectFields(moved);
    FieldList assigned;
    assigned.emplace_back("old", 'C', 1, 0, 0);
    assigned = std::move(moved);
    expectFields(assigned);
    // The lists moved from are what is looked at here: each is left empty and
    // in place, and takes fields again.
    // NOLINTNEXTLINE(bugprone-use-after-move)
    for (FieldList* left : {&list, &moved}) {
      EXPECT_TRUE(left->empty()) << n;
      EXPECT_EQ(left->capacity(), FieldList::kInPlace) << n;
      left->emplace_back("again", 'L', 1, 0, 0);
      EXPECT_EQ((*left)[0].name.inPlaceChars(), "AGAIN") << n;
    }
  }
}

}  // namespace
}  // namespace qn::tables
