/*
 * Runs the two procedures and the diagnostic writer on files made through the fixture, checking
 * the answers and the last-error code they leave. The steps within a test build on each other,
 * since the layer keeps its code from one call to the next.
 */
#include "files/file_procedures.h"

#include <vector>

#include "core/value.h"
#include "files/diagnostics.h"
#include "files/file_layer_test_fixture.h"
#include "gtest/gtest.h"

namespace qn::files {
namespace {

using core::Value;

// The procedures work on the layer they are handed.
class FileProceduresTest : public FileLayerTest {
 protected:
  // Args is built from a pointer and a count, so the vector taken by value keeps the values alive
  // until the procedure returns.
  Value call(Value (*procedure)(FileLayer&, core::Args), std::vector<Value> args) {
    return procedure(layer(), core::Args(args.data(), args.size()));
  }
};

TEST_F(FileProceduresTest, FileTellsWhetherANameExists) {
  writeBytes("A7.dbf", "");
  // A code set beforehand, so that finding 9 at the end shows that none of the calls touched it.
  layer().setLastError(9);
  EXPECT_TRUE(call(FILE, {Value::text("A7.dbf")}).asLogical());
  EXPECT_FALSE(call(FILE, {Value::text("A8.dbf")}).asLogical());
  EXPECT_FALSE(call(FILE, {Value::text("A*.dbf")}).asLogical());
  EXPECT_FALSE(call(FILE, {Value::integer(7)}).asLogical());
  EXPECT_FALSE(call(FILE, {}).asLogical());
  EXPECT_TRUE(call(FILE, {}).isLogical());
  EXPECT_EQ(layer().lastError(), 9);
}

TEST_F(FileProceduresTest, FeraseRemovesAndReportsTheCode) {
  writeBytes("A7.dbf", "old");
  EXPECT_EQ(call(FERASE, {Value::integer(7)}).asInteger(), -1);
  EXPECT_EQ(layer().lastError(), Code::kEraseDefault);
  EXPECT_EQ(call(FERASE, {}).asInteger(), -1);
  EXPECT_EQ(layer().lastError(), Code::kEraseDefault);
  EXPECT_EQ(call(FERASE, {Value::text("missing.dbf")}).asInteger(), -1);
  EXPECT_EQ(layer().lastError(), Code::kNotFound);
  EXPECT_EQ(call(FERASE, {Value::text("A7.dbf")}).asInteger(), 0);
  // Success must replace the code that the failed removal just before it left.
  EXPECT_EQ(layer().lastError(), Code::kNone);
  EXPECT_FALSE(fs::exists("A7.dbf"));
}

TEST_F(FileProceduresTest, DiagnosticsGoToTheirHandleAndKeepTheCode) {
  const Handle log = layer().create("diag.txt", AttrNormal);
  FilesScope& files = scope();
  files.setDiagnosticHandle(log);
  layer().setLastError(35);
  writeDiagnostic(files, "line\r\n");
  // The write succeeded, and still the code set before it stands.
  EXPECT_EQ(layer().lastError(), 35);
  files.setDiagnosticHandle(40);  // a free slot: nothing written, nothing kept
  writeDiagnostic(files, "lost");
  EXPECT_EQ(layer().lastError(), 35);
  files.setDiagnosticHandle(2);
  EXPECT_EQ(files.diagnosticHandle(), 2);
  layer().close(log);
  EXPECT_EQ(readBytes("diag.txt"), "line\r\n");
}

}  // namespace
}  // namespace qn::files
