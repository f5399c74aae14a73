/*
 * Stores functions of two signatures and looks them up by name and type, then checks replacement
 * and the return of counted memory. The small functions give 1, 2 and 3, so the result of a call
 * tells which one the table held.
 */
#include "core/procedure_table.h"

#include <gtest/gtest.h>

#include "core/core_scope.h"
#include "core/value.h"

namespace qn::core {
namespace {

Value first(Args) {
  return Value::integer(1);
}
Value second(Args) {
  return Value::integer(2);
}
int other() {
  return 3;
}

using Procedure = Value(Args);

TEST(ProcedureTableTest, FindsByExactNameAndType) {
  ProcedureTable table;
  table.add("MAIN", &first);
  table.add("DBF_GETFUNCTABLE", &other);
  ASSERT_NE(table.find<Procedure>("MAIN"), nullptr);
  EXPECT_EQ(table.find<Procedure>("MAIN")(Args()).asInteger(), 1);
  EXPECT_EQ(table.find<int()>("DBF_GETFUNCTABLE"), &other);

  EXPECT_EQ(table.find<Procedure>("main"), nullptr);  // names compare exactly
  // The beginning of a stored name is no match either.
  EXPECT_EQ(table.find<Procedure>("MAI"), nullptr);
  EXPECT_EQ(table.find<Procedure>("MISSING"), nullptr);
  // A name that holds a function of another type is not found as this type.
  EXPECT_EQ(table.find<int()>("MAIN"), nullptr);
  EXPECT_EQ(table.find<Procedure>("DBF_GETFUNCTABLE"), nullptr);
}

TEST(ProcedureTableTest, AddingANameAgainReplacesItsEntry) {
  ProcedureTable table;
  table.add("MAIN", &first);
  table.add("MAIN", &second);
  EXPECT_EQ(table.find<Procedure>("MAIN")(Args()).asInteger(), 2);
  table.add("MAIN", &other);  // also with another type
  // The entry took over the new type along with the function, so the old type no longer finds it.
  EXPECT_EQ(table.find<Procedure>("MAIN"), nullptr);
  EXPECT_EQ(table.find<int()>("MAIN"), &other);
}

TEST(ProcedureTableTest, ClearEmptiesTheTableAndReleasesItsMemory) {
  // Made before the table, so that the table's block lands in these counts.
  CoreScope counted;
  const MemoryCounts before = counted.allocator().counts;
  {
    ProcedureTable table;
    table.add("MAIN", &first);
    EXPECT_GT(counted.allocator().counts.blocks, before.blocks);
    table.clear();
    EXPECT_EQ(table.find<Procedure>("MAIN"), nullptr);
    // The table is still alive here, so clear itself must have freed the block.
    EXPECT_EQ(counted.allocator().counts.blocks, before.blocks);
    table.add("MAIN", &second);  // usable again after clear
    EXPECT_NE(table.find<Procedure>("MAIN"), nullptr);
  }
  // This time the destructor freed the block that the second add took.
  EXPECT_EQ(counted.allocator().counts.blocks, before.blocks);
}

}  // namespace
}  // namespace qn::core
