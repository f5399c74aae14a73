// Test support for the table layer: the system platform under a recording
// FaultPlatform with a fixed date, a file layer over it in a fresh temporary
// directory that is also the current directory, the drivers registered as at
// start-up, and an error hook that records every record it is handed and
// answers as the test says.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/quit_request.h"
#include "core/value.h"
#include "errors/call_trace.h"
#include "errors/launcher.h"
#include "files/diagnostics.h"
#include "files/file_layer.h"
#include "tables/alias_registry.h"
#include "tables/commands.h"
#include "tables/driver_registry.h"
#include "tables/table_test_stack.h"
#include "tables/work_area_list.h"

namespace qn::tables::testing {

// One record as the hook saw it.
struct Raised {
  std::uint16_t genCode;
  std::uint16_t subCode;
  std::string subSystem;
  std::string operation;
  std::string fileName;
  std::string description;
  std::uint32_t flags;
  std::uint16_t severity;
  std::uint16_t tries;
  std::uint16_t osCode;
};

// How the hook answers one record. kQuit sets the quit request, so the
// launcher takes the program's shutdown path, which unwinds to run().
enum class Answer { kRetry, kDefault, kQuit };

struct HookState {
  std::vector<Raised> raised;
  // Answers still to give, in order; when none is left a record with
  // CanDefault is answered Default and any other one with kQuit.
  std::deque<Answer> answers;
  // Runs before the answer is given (e.g. to mend a file between tries).
  void (*beforeAnswer)() = nullptr;
};

inline HookState& hookState() {
  static HookState state;
  return state;
}

inline core::Value recordingHook(errors::ErrorScope& errors, errors::Error& error) {
  HookState& state = hookState();
  state.raised.push_back({error.GenCode, error.SubCode, std::string(error.SubSystem),
                          std::string(error.Operation), std::string(error.FileName),
                          std::string(error.Description), error.flags(), error.Severity,
                          error.Tries, error.OsCode});
  if (state.beforeAnswer != nullptr) state.beforeAnswer();
  Answer answer = error.CanDefault ? Answer::kDefault : Answer::kQuit;
  if (!state.answers.empty()) {
    answer = state.answers.front();
    state.answers.pop_front();
  }
  switch (answer) {
    case Answer::kRetry:
      return core::Value::logical(true);
    case Answer::kDefault:
      return core::Value::logical(false);
    case Answer::kQuit:
      break;
  }
  errors.core().setQuitRequest(true);
  return core::Value();
}

// A field definition and a structure, as the program builds them.
struct Def {
  std::string name;
  std::string type;
  double length;
  double decimals;
};

inline core::Value structureOf(const std::vector<Def>& defs) {
  core::List list;
  for (const Def& d : defs) {
    core::List items;
    items.push_back(core::Value::text(d.name));
    items.push_back(core::Value::text(d.type));
    items.push_back(core::Value::number(d.length));
    items.push_back(core::Value::number(d.decimals));
    list.push_back(core::Value::list(std::move(items)));
  }
  return core::Value::list(std::move(list));
}

// The test program's seven fields.
inline std::vector<Def> testFields() {
  return {{"PAGENO", "N", 13, 0},   {"ITEM", "N", 10, 0},       {"BILLREF", "C", 10, 0},
          {"UNIT", "C", 4, 0},      {"TOTAMTSECT", "N", 16, 3}, {"TOTAMTS", "N", 16, 3},
          {"TOTSRAMTS", "N", 16, 3}};
}

// Bytes from hex pairs separated by blanks: "03 7D 03".
inline std::string hexBytes(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

class TableFixture : public ::testing::Test {
 protected:
  TableFixture() {
    fault_.setExitThrows(true);
    fault_.setLocalTime({2025, 3, 7, 12, 0, 0});
    diagnostics_ = layer_.create("diagnostics.txt", files::AttrNormal);
    stack_.files.setDiagnosticHandle(diagnostics_);
    hookState() = HookState();
    blocksBefore_ = memoryCounts().blocks;

    errors::ERRORBLOCK(stack_.errors, errors::Hook{recordingHook, 0});
    addProcedures(stack_.core.procedures());
    registerStartupDrivers(scope_);
  }

  ~TableFixture() override {
    stack_.release();
    // Every area, field list, name, record and registry entry is released.
    EXPECT_EQ(memoryCounts().blocks, blocksBefore_);
    EXPECT_EQ(stack_.errors.launchDepth(), 0);
    hookState() = HookState();
    layer_.close(diagnostics_);
  }

  // The result of a command run in its frame; `unwound` when the hook
  // ended it through the quit request.
  struct Outcome {
    core::Value result;
    bool unwound = false;
  };

  template <class Fn>
  Outcome run(const char* name, Fn fn, const std::vector<core::Value>& args) {
    Outcome outcome;
    try {
      outcome.result =
          errors::call(callTrace(), name, fn, scope_, core::Args(args.data(), args.size()));
    } catch (const errors::ShutdownRequest&) {
      setQuitRequest(false);
      outcome.unwound = true;
    }
    return outcome;
  }

  Outcome create(const std::vector<core::Value>& args) { return run("DBCREATE", DBCREATE, args); }
  Outcome use(const std::vector<core::Value>& args) { return run("DBUSEAREA", DBUSEAREA, args); }

  // DBCREATE(name, structure) and DBUSEAREA(true, nothing, name, nothing,
  // shared, false), the two calls of the test program.
  Outcome createTable(const std::string& name, const std::vector<Def>& defs) {
    return create({core::Value::text(name), structureOf(defs)});
  }
  Outcome openTable(const std::string& name, bool shared = true) {
    return use({core::Value::logical(true), core::Value(), core::Value::text(name), core::Value(),
                core::Value::logical(shared), core::Value::logical(false)});
  }

  static std::vector<Raised>& raised() { return hookState().raised; }

  // That `out` is a command ended by the one error a command raises itself:
  // `genCode`/`subCode` with the code's description, `operation`, subsystem
  // "DBCMD" and no flags. `what` names the case.
  static void expectCommandError(const Outcome& out, std::uint16_t genCode, std::uint16_t subCode,
                                 const std::string& operation, const std::string& what) {
    EXPECT_TRUE(out.unwound) << what;
    ASSERT_EQ(raised().size(), 1u) << what;
    const Raised& r = raised()[0];
    EXPECT_EQ(r.genCode, genCode) << what;
    EXPECT_EQ(r.subCode, subCode) << what;
    EXPECT_EQ(r.description, std::string(errors::errorDescription(genCode))) << what;
    EXPECT_EQ(r.operation, operation) << what;
    EXPECT_EQ(r.subSystem, "DBCMD") << what;
    EXPECT_EQ(r.flags, 0u) << what;
  }
  static void answer(std::initializer_list<Answer> answers) {
    hookState().answers.insert(hookState().answers.end(), answers);
  }

  static std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The area numbers of the list, in list order.
  std::vector<std::uint16_t> areaNumbers() {
    core::Vector<std::uint16_t> numbers = workAreas().numbers();
    return std::vector<std::uint16_t>(numbers.begin(), numbers.end());
  }

  // The area number bound to `alias`, 0 when unbound or unknown.
  std::uint16_t aliasArea(const std::string& alias) {
    std::optional<std::size_t> entry = aliasRegistry().find(alias);
    return entry ? aliasRegistry().entry(*entry).area : 0;
  }

  // The lowest free slot of the file layer, found by taking and giving back
  // one: the slots that tables still hold stay visible this way.
  int lowestFreeSlot() {
    files::Handle h = layer_.create("probe.tmp", files::AttrNormal);
    layer_.close(h);
    return h;
  }

  // The calls that touch files, in order (queries such as GetLastError,
  // GetFileType and GetFileAttributes and the clock are left out).
  std::vector<platform::CallRecord> fileCalls() const {
    std::vector<platform::CallRecord> out;
    for (const platform::CallRecord& c : fault_.calls()) {
      switch (c.call) {
        case platform::Call::kCreateFile:
        case platform::Call::kCloseHandle:
        case platform::Call::kReadFile:
        case platform::Call::kWriteFile:
        case platform::Call::kSetFilePointer:
        case platform::Call::kSetEndOfFile:
        case platform::Call::kDeleteFile:
        case platform::Call::kMoveFile:
        case platform::Call::kLockFile:
        case platform::Call::kUnlockFile:
        case platform::Call::kDuplicateHandle:
          out.push_back(c);
          break;
        default:
          break;
      }
    }
    return out;
  }

  // The parts of the stack that the tests look at and change.
  core::MemoryCounts memoryCounts() { return stack_.memoryCounts(); }
  void setQuitRequest(bool on) { stack_.core.setQuitRequest(on); }
  errors::CallTrace& callTrace() { return stack_.errors.callTrace(); }
  WorkAreaList& workAreas() { return scope_.workAreas(); }
  DriverRegistry& driverRegistry() { return scope_.drivers(); }
  AliasRegistry& aliasRegistry() { return scope_.aliases(); }
  TableSettings& tableSettings() { return scope_.settings(); }

  TableTestStack stack_;
  platform::FaultPlatform& fault_ = stack_.fault;
  TablesScope& scope_ = stack_.tables;
  files::FileLayer& layer_ = stack_.files.layer();

 private:
  files::Handle diagnostics_ = files::kNoHandle;
  std::int64_t blocksBefore_ = 0;
};

}  // namespace qn::tables::testing
