#include <cstdint>
#include <utility>

#include "files/file_layer.h"
#include "gtest/gtest.h"

namespace qn::files {
namespace {

TEST(MapOsError, NamedRows) {
  const std::pair<std::uint32_t, std::uint16_t> rows[] = {
      {0, 0},   {1, 19},  {2, 2},    {3, 2},   {4, 4},   {5, 5},    {6, 6},   {8, 8},
      {15, 2},  {16, 5},  {17, 22},  {18, 2},  {19, 30}, {21, 44},  {32, 5},  {33, 5},
      {50, 15}, {53, 2},  {65, 5},   {67, 2},  {80, 35}, {82, 5},   {87, 19}, {112, 28},
      {123, 2}, {161, 2}, {183, 35}, {206, 2}, {30, 19}, {131, 25}, {110, 2}, {158, 5},
  };
  for (const auto& [os, code] : rows) EXPECT_EQ(mapOsError(os), code) << "row " << os;
}

TEST(MapOsError, ErrorsWithoutACloserMatchAreInvalidArguments) {
  // Rows of no group, at the start, in the middle and at the end of the
  // table, and numbers beyond it, which count as row 1.
  for (std::uint32_t os : {10u, 40u, 190u, 297u, 299u, 1000u, 0xFFFFFFFFu})
    EXPECT_EQ(mapOsError(os), 19) << os;
}

}  // namespace
}  // namespace qn::files
