#include "tables/driver_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/dbfcdx_driver.h"
#include "tables/driver_procedures.h"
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

// DBFCDX starts as a copy of DBF and replaces its own operations only.
TEST_F(DriverRegistryTest, DbfcdxReplacesOnlyItsOwnOperations) {
  const TableDriver& dbf = driverRegistry().entry(*driverRegistry().find("DBF")).ops;
  const TableDriver& cdx = driverRegistry().entry(*driverRegistry().find("DBFCDX")).ops;
  EXPECT_EQ(cdx.addField, dbf.addField);
  EXPECT_EQ(cdx.createFields, dbf.createFields);
  EXPECT_EQ(cdx.setFieldExtent, dbf.setFieldExtent);
  EXPECT_EQ(cdx.recCount, dbf.recCount);
  EXPECT_EQ(cdx.create, dbf.create);
  EXPECT_EQ(cdx.newArea, dbf.newArea);
  EXPECT_EQ(cdx.release, dbf.release);
  EXPECT_EQ(cdx.error, dbf.error);
  EXPECT_EQ(cdx.goTop, dbf.goTop);
  EXPECT_NE(cdx.close, dbf.close);
  EXPECT_NE(cdx.info, dbf.info);
  EXPECT_NE(cdx.open, dbf.open);
  EXPECT_NE(cdx.sysName, dbf.sysName);
  EXPECT_NE(cdx.createMemoFile, dbf.createMemoFile);
  EXPECT_NE(cdx.readHeader, dbf.readHeader);
  EXPECT_NE(cdx.writeHeader, dbf.writeHeader);
  // DBF keeps the generic base's createFields and error.
  EXPECT_EQ(dbf.createFields, genericDriver().createFields);
  EXPECT_EQ(dbf.error, genericDriver().error);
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
  EXPECT_EQ(commandDriverName(scope_.drivers(), Value::text(forty)),
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  EXPECT_EQ(commandDriverName(scope_.drivers(), Value::text("")), "DBF");
  EXPECT_EQ(commandDriverName(scope_.drivers(), Value()), "DBF");
}

TEST_F(DriverRegistryTest, FailedRegistrationEndsTheProgramWith9004) {
  EXPECT_EQ(exitCodeOfRegistering("NOSUCH"), 1);
  EXPECT_EQ(driverRegistry().size(), 4u);
  EXPECT_EQ(fileBytes("diagnostics.txt"),
            "\r\nUnrecoverable error 9004: RDD invalid or failed to load\r\n");

  // DBFCDX needs DBF: without it the provider fails and so does the
  // registration.
  scope_.releaseDrivers();
  DriverEntry entry;
  EXPECT_FALSE(DBFCDX_GETFUNCTABLE(scope_.drivers(), entry));
  EXPECT_EQ(exitCodeOfRegistering("DBFCDX"), 1);
  EXPECT_EQ(driverRegistry().size(), 0u);
}

}  // namespace
}  // namespace qn::tables
