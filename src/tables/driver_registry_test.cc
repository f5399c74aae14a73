#include "tables/driver_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/dbfcdx_driver.h"
#include "tables/driver_procedures.h"
#include "tables/open_info.h"
#include "tables/table_test_fixture.h"

namespace qn::tables {
namespace {

using core::Value;

class DriverRegistryTest : public testing::TableFixture {
 protected:
  Value setDefault(core::Value (*fn)(TablesScope&, core::Args), const char* name, const Value& v) {
    return run(name, fn, {v}).result;
  }
  int exitCodeOfRegistering(const char* name) {
    try {
      std::vector<Value> args = {Value::text(name), Value::integer(1)};
      RDDREGISTER(scope_, core::Args(args.data(), args.size()));
    } catch (const platform::ProcessExit& exit) {
      return exit.code;
    }
    return -1;
  }
};

TEST_F(DriverRegistryTest, StartUpRegistersFourDriversAndTheDefault) {
  DriverRegistry& r = driverRegistry();
  ASSERT_EQ(r.size(), 4u);
  const std::vector<std::pair<std::string, std::uint16_t>> expected = {
      {"DBF", 1}, {"DELIM", 2}, {"SDF", 2}, {"DBFCDX", 1}};
  for (std::uint16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string(r.entry(i).name), expected[i].first);
    EXPECT_EQ(r.entry(i).kind, expected[i].second);
  }
  EXPECT_EQ(r.defaultName(), "DBFCDX");

  // A name already registered, in any case, changes nothing.
  std::vector<Value> args = {Value::text("dbf"), Value::integer(2)};
  RDDREGISTER(scope_, core::Args(args.data(), args.size()));
  RDDREGISTER(scope_, core::Args());
  EXPECT_EQ(r.size(), 4u);
  EXPECT_EQ(r.entry(0).kind, 1);
}

// DBFCDX answers as DBF, whose table it starts from, but for its name and
// its memo file's extension; the transfer drivers have a name and no more.
TEST_F(DriverRegistryTest, EachDriverAnswersWithItsNameAndExtensions) {
  const struct {
    const char* driver;
    const char* table;  // null: no answer
    const char* memo;
  } cases[] = {{"DBF", ".dbf", ".dbt"},
               {"DBFCDX", ".dbf", ".fpt"},
               {"DELIM", nullptr, nullptr},
               {"SDF", nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    WorkArea area;
    area.context = &scope_.context();
    area.driver = &driverRegistry().entry(*driverRegistry().find(c.driver)).ops;
    std::string_view answer;
    ASSERT_TRUE(area.driver->sysName(area, &answer));
    EXPECT_EQ(answer, c.driver);
    const bool hasTable = area.driver->info(area, InfoCode::kTableExtension, &answer);
    EXPECT_EQ(hasTable, c.table != nullptr);
    if (hasTable) {
      EXPECT_EQ(answer, c.table);
    }
    const bool hasMemo = area.driver->info(area, InfoCode::kMemoExtension, &answer);
    EXPECT_EQ(hasMemo, c.memo != nullptr);
    if (hasMemo) {
      EXPECT_EQ(answer, c.memo);
    }
  }
}

// A driver is found by its exact name, whichever was found before it.
TEST_F(DriverRegistryTest, EntriesAreFoundByExactNameInAnyOrder) {
  const DriverRegistry& r = driverRegistry();
  for (const char* name : {"DBFCDX", "DBFCDX", "DBF", "SDF", "DBFCDX", "DELIM", "DBF"}) {
    const DriverEntry* found = r.findEntry(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found, &r.entry(*r.find(name))) << name;
    EXPECT_EQ(std::string(found->name), name);
  }
  for (const char* name : {"dbfcdx", "DBFCD", "DBFCDX ", "", "NOSUCH"}) {
    EXPECT_EQ(r.findEntry(name), nullptr) << name;
    EXPECT_FALSE(r.find(name)) << name;
  }
}

// The generic base has no name: what it raises names "???DRIVER".
TEST_F(DriverRegistryTest, ADriverWithoutANameRaisesAsUnknown) {
  WorkArea area;
  area.context = &scope_.context();
  area.driver = &genericDriver();
  OpenInfo info;
  info.fileName = "G.dbf";
  EXPECT_FALSE(area.driver->create(area, info));
  ASSERT_EQ(raised().size(), 1u);
  EXPECT_EQ(raised()[0].genCode, 30);
  EXPECT_EQ(raised()[0].subSystem, "???DRIVER");
  EXPECT_EQ(raised()[0].severity, 2);
  EXPECT_EQ(raised()[0].fileName, "G.dbf");
}

TEST_F(DriverRegistryTest, DefaultNameOperations) {
  // __RDDSETDEFAULT stores any name, upper-cased, and gives the previous one.
  Value before = setDefault(RDDSETDEFAULT__, "__RDDSETDEFAULT", Value::text("nosuch"));
  EXPECT_EQ(before.asText(), "DBFCDX");
  EXPECT_EQ(driverRegistry().defaultName(), "NOSUCH");
  before = setDefault(RDDSETDEFAULT__, "__RDDSETDEFAULT", Value::text("dbfcdx"));
  EXPECT_EQ(before.asText(), "NOSUCH");
  EXPECT_EQ(setDefault(RDDSETDEFAULT__, "__RDDSETDEFAULT", Value::text("")).asText(), "DBFCDX");
  EXPECT_EQ(setDefault(RDDSETDEFAULT__, "__RDDSETDEFAULT", Value::integer(3)).asText(), "DBFCDX");
  EXPECT_EQ(driverRegistry().defaultName(), "DBFCDX");
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  setDefault(RDDSETDEFAULT__, "__RDDSETDEFAULT", Value::text(forty));
  EXPECT_EQ(driverRegistry().defaultName(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");

  // RDDSETDEFAULT and DBSETDRIVER take registered names only.
  EXPECT_EQ(setDefault(RDDSETDEFAULT, "RDDSETDEFAULT", Value::text("dbf")).asText(),
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  EXPECT_EQ(driverRegistry().defaultName(), "DBF");
  EXPECT_EQ(setDefault(DBSETDRIVER, "DBSETDRIVER", Value::text("DbfCdx")).asText(), "DBF");
  EXPECT_EQ(driverRegistry().defaultName(), "DBFCDX");
  EXPECT_TRUE(raised().empty());
  for (auto [fn, name] :
       {std::pair{&RDDSETDEFAULT, "RDDSETDEFAULT"}, std::pair{&DBSETDRIVER, "DBSETDRIVER"}}) {
    raised().clear();
    Outcome out = run(name, fn, {Value::text("nosuch")});
    EXPECT_TRUE(out.unwound);
    ASSERT_EQ(raised().size(), 1u);
    EXPECT_EQ(raised()[0].genCode, 1);
    EXPECT_EQ(raised()[0].subCode, 1015);
    EXPECT_EQ(raised()[0].subSystem, "DBCMD");
    EXPECT_EQ(raised()[0].operation, name);
    EXPECT_EQ(raised()[0].flags, 0u);
    EXPECT_EQ(driverRegistry().defaultName(), "DBFCDX");
  }

  // A driver name argument is cut to 32 characters before it is looked up.
  setDefault(RDDSETDEFAULT__, "__RDDSETDEFAULT", Value::text("DBF"));
  DriverNameBuffer buffer;
  EXPECT_EQ(commandDriverName(scope_.drivers(), Value::text(forty), buffer),
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  EXPECT_EQ(commandDriverName(scope_.drivers(), Value::text(""), buffer), "DBF");
  EXPECT_EQ(commandDriverName(scope_.drivers(), Value(), buffer), "DBF");
}

// A driver derived from DBF that replaces addField and keeps DBF's
// createFields has every field of a structure go through its own addField.
TEST_F(DriverRegistryTest, DerivedAddFieldBuildsTheFieldList) {
  static std::vector<std::string> added;
  added.clear();
  TableDriver derived = driverRegistry().entry(*driverRegistry().find("DBF")).ops;
  derived.addField = [](WorkArea& area, const FieldSpec& field) {
    added.emplace_back(field.name);
    return field.name != "REFUSED" && genericDriver().addField(area, field);
  };
  WorkArea area;
  area.context = &scope_.context();
  area.driver = &derived;
  derived.newArea(area);
  // A name longer than a field holds in place is kept whole, cut to 63.
  const std::string longName = " " + std::string(40, 'q') + std::string(30, 'r');
  const Value structure =
      testing::structureOf({{"a", "C", 3, 0}, {longName, "L", 1, 0}, {"b", "N", 2, 0}});
  ASSERT_TRUE(derived.createFields(area, structure.asList()));
  EXPECT_EQ(added, (std::vector<std::string>{"a", longName, "b"}));
  ASSERT_EQ(area.table.fields.size(), 3u);
  EXPECT_EQ(area.table.fieldName(0), "A");
  EXPECT_EQ(area.table.fieldName(1), std::string(40, 'Q') + std::string(23, 'R'));
  EXPECT_EQ(area.table.fieldName(2), "B");
  // The generic addField keeps no offsets and the record length as it was.
  EXPECT_EQ(area.table.recordLength, 1u);

  const Value refused = testing::structureOf({{"c", "C", 1, 0}, {"REFUSED", "C", 1, 0}});
  EXPECT_FALSE(derived.createFields(area, refused.asList()));
  EXPECT_EQ(added.back(), "REFUSED");
  derived.release(area);
}

TEST_F(DriverRegistryTest, FailedRegistrationEndsTheProgramWith9004) {
  // The process exit code is 1; the number 9004 appears only in the diagnostics text.
  EXPECT_EQ(exitCodeOfRegistering("NOSUCH"), 1);
  EXPECT_EQ(driverRegistry().size(), 4u);
  EXPECT_EQ(fileBytes("diagnostics.txt"),
            "\r\nUnrecoverable error 9004: RDD invalid or failed to load\r\n");

  // DBFCDX needs DBF: without it the provider fails and so does the
  // registration.
  scope_.releaseDrivers();
  DriverEntry entry;
  // Called directly first, because registration reports a missing provider and a failing one in
  // the same way.
  EXPECT_FALSE(DBFCDX_GETFUNCTABLE(scope_.drivers(), entry));
  EXPECT_EQ(exitCodeOfRegistering("DBFCDX"), 1);
  EXPECT_EQ(driverRegistry().size(), 0u);
}

}  // namespace
}  // namespace qn::tables
