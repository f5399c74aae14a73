// libFuzzer target: arbitrary bytes as a table file, opened with DBUSEAREA
// through the real file layer on the system platform.
//
// The input's first byte chooses the surroundings, the rest is the table
// file:
//   bit 0     a memo file lies beside the table
//   bit 1     the DBF driver opens it (memo file ".dbt"), else DBFCDX
//             (".fpt")
//   bits 2-7  n: the memo file is the driver's new memo header cut to n * 8
//             bytes, or whole for n = 63
//
// Every input must either open or raise only "Corruption detected" (32/1012)
// or "Open error" (21/1001), the hook answering Default; and after all areas
// are closed no memory block and no file slot may remain taken. Anything
// else aborts, which libFuzzer reports with the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/core_scope.h"
#include "core/quit_request.h"
#include "core/value.h"
#include "errors/call_trace.h"
#include "errors/error_scope.h"
#include "errors/launcher.h"
#include "files/file_layer.h"
#include "files/files_scope.h"
#include "platform/testing/system_platform.h"
#include "tables/commands.h"
#include "tables/memo_file.h"
#include "tables/table_format.h"
#include "tables/tables_scope.h"
#include "tables/work_area_list.h"
#include "testing/temp_dir.h"

namespace {

using namespace qn;

struct Raised {
  std::uint16_t genCode;
  std::uint16_t subCode;
};

std::vector<Raised>& raised() {
  static std::vector<Raised> records;
  return records;
}

core::Value hook(errors::ErrorScope& errors, errors::Error& error) {
  raised().push_back({error.GenCode, error.SubCode});
  if (error.CanDefault) return core::Value::logical(false);
  errors.core().setQuitRequest(true);
  return core::Value();
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "open_fuzz: %s\n", what);
  std::abort();
}

class Harness {
 public:
  Harness() {
    errors::ERRORBLOCK(errors_, errors::Hook{hook, 0});
    tables::addProcedures(core_.procedures());
    tables::registerStartupDrivers(tables_);
    blocks_ = core_.allocator().counts.blocks;
    freeSlot_ = probeSlot();
  }

  void run(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t options = size > 0 ? data[0] : 0;
    const bool dbf = (options & 2) != 0;
    write("t.dbf", size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    std::filesystem::remove("t.fpt");
    std::filesystem::remove("t.dbt");
    if ((options & 1) != 0) {
      const tables::MemoHeader memo = dbf ? tables::dbtHeader() : tables::fptHeader();
      const std::size_t n = options >> 2;
      write(dbf ? "t.dbt" : "t.fpt", memo.data(), n == 63 ? memo.size() : n * 8);
    }

    raised().clear();
    std::vector<core::Value> args = {
        core::Value::logical(true), core::Value::text(dbf ? "DBF" : "DBFCDX"),
        core::Value::text("t"),     core::Value(),
        core::Value::logical(true), core::Value::logical(false)};
    try {
      errors::call(errors_.callTrace(), "DBUSEAREA", tables::DBUSEAREA, tables_,
                   core::Args(args.data(), args.size()));
    } catch (const errors::ShutdownRequest&) {
      core_.setQuitRequest(false);
      fail("an error without CanDefault was raised");
    }
    for (const Raised& r : raised()) {
      const bool corruption = r.genCode == 32 && r.subCode == 1012;
      const bool openError = r.genCode == 21 && r.subCode == 1001;
      if (!corruption && !openError) fail("an unexpected error was raised");
    }
    if (tables::WorkArea* area = tables_.workAreas().current()) {
      const tables::TableState& t = area->table;
      if (!raised().empty()) fail("an open that raised left an area");
      if (t.fields.size() > tables::kMaxFields) fail("more fields than the format holds");
      if (t.recordLength > tables::kMaxRecordLength || t.recordBuffer.size() != t.recordLength)
        fail("a record longer than the format holds");
    } else if (raised().empty()) {
      fail("an open failed without raising");
    }

    args.clear();
    tables_.workAreas().closeAll();
    tables_.releaseAliases();
    errors_.releaseCallTrace();
    if (core_.allocator().counts.blocks != blocks_) fail("memory blocks remain after closing");
    if (probeSlot() != freeSlot_) fail("a file slot remains taken after closing");
  }

 private:
  static void write(const char* name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  files::Handle probeSlot() {
    files::Handle h = layer_.create("probe", files::AttrNormal);
    layer_.close(h);
    return h;
  }

  // The current directory for the run, left after the file layer is gone.
  test_support::TempDir dir_;
  platform::SystemPlatform platform_;
  core::CoreScope core_;
  files::FilesScope files_{platform_};
  errors::ErrorScope errors_{core_, files_, platform_, &errors::unwindToShutdown};
  tables::TablesScope tables_{files_.layer(), platform_, errors_, core_.procedures()};
  files::FileLayer& layer_ = files_.layer();
  std::int64_t blocks_ = 0;
  files::Handle freeSlot_ = files::kNoHandle;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  harness.run(data, size);
  return 0;
}
