// The cost of one table on the real file system: DBCREATE (create and close)
// and DBUSEAREA followed by closing all areas (open and close), for 1, 7, 100
// and 2046 character fields; and the look-up of an alias among 1, 255 and
// 65536 held, which every create and open makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/core_scope.h"
#include "core/value.h"
#include "errors/call_trace.h"
#include "errors/error_scope.h"
#include "errors/launcher.h"
#include "files/files_scope.h"
#include "platform/testing/system_platform.h"
#include "tables/alias_registry.h"
#include "tables/commands.h"
#include "tables/tables_scope.h"
#include "testing/temp_dir.h"

namespace {

using namespace qn;
using core::Value;

// Any raised error means the measurement is void.
core::Value abortingHook(errors::ErrorScope&, errors::Error&) {
  std::abort();
}

// The platform, the file layer and the drivers, in a temporary directory
// that is the current one, for the whole run.
class Environment {
 public:
  static Environment& get() {
    static Environment environment;
    return environment;
  }

  tables::TablesScope& tables() { return tables_; }
  tables::WorkAreaList& workAreas() { return tables_.workAreas(); }
  errors::CallTrace& trace() { return errors_.callTrace(); }

 private:
  Environment() {
    errors::ERRORBLOCK(errors_, errors::Hook{abortingHook, 0});
    tables::addProcedures(core_.procedures());
    tables::registerStartupDrivers(tables_);
  }

  // The current directory for the run, left after the runtime is gone.
  test_support::TempDir dir_;
  platform::SystemPlatform platform_;
  core::CoreScope core_;
  files::FilesScope files_{platform_};
  errors::ErrorScope errors_{core_, files_, platform_, nullptr};
  tables::TablesScope tables_{files_.layer(), platform_, errors_, core_.procedures()};
};

Value structure(std::int64_t fields) {
  core::List list;
  for (std::int64_t i = 0; i < fields; ++i) {
    core::List items;
    items.push_back(Value::text("F" + std::to_string(i)));
    items.push_back(Value::text("C"));
    items.push_back(Value::integer(10));
    items.push_back(Value::integer(0));
    list.push_back(Value::list(std::move(items)));
  }
  return Value::list(std::move(list));
}

void createAndClose(benchmark::State& state) {
  Environment::get();
  const std::vector<Value> args = {Value::text("bench.dbf"), structure(state.range(0))};
  for (auto _ : state)
    errors::call(Environment::get().trace(), "DBCREATE", tables::DBCREATE,
                 Environment::get().tables(), core::Args(args.data(), args.size()));
}

void openAndClose(benchmark::State& state) {
  Environment::get();
  const std::vector<Value> create = {Value::text("bench.dbf"), structure(state.range(0))};
  errors::call(Environment::get().trace(), "DBCREATE", tables::DBCREATE,
               Environment::get().tables(), core::Args(create.data(), create.size()));
  const std::vector<Value> args = {Value::logical(true), Value(),
                                   Value::text("bench"), Value(),
                                   Value::logical(true), Value::logical(false)};
  for (auto _ : state) {
    errors::call(Environment::get().trace(), "DBUSEAREA", tables::DBUSEAREA,
                 Environment::get().tables(), core::Args(args.data(), args.size()));
    Environment::get().workAreas().closeAll();
  }
}

// Every create and open looks its alias up; the registry holds every alias
// the run has used, so the look-up must not grow with them.
void aliasLookUp(benchmark::State& state) {
  tables::AliasRegistry aliases;
  for (std::int64_t i = 0; i < state.range(0); ++i) aliases.lookUp("A" + std::to_string(i));
  const std::string wanted = "a" + std::to_string(state.range(0) / 2);
  for (auto _ : state) benchmark::DoNotOptimize(aliases.lookUp(wanted));
}

BENCHMARK(createAndClose)->Arg(1)->Arg(7)->Arg(100)->Arg(2046);
BENCHMARK(openAndClose)->Arg(1)->Arg(7)->Arg(100)->Arg(2046);
BENCHMARK(aliasLookUp)->Arg(1)->Arg(255)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
