// The process entry of the fault-injecting build, for tests only: the POSIX
// platform wrapped by FaultPlatform, steered by environment settings that
// only this build reads:
//
//   QN_FAULT_CALL=N      the Nth platform call fails (1 is the first), counted
//                        over all calls, or over the calls of QN_FAULT_KIND
//   QN_FAULT_KIND=NAME   count only calls of this kind (its Win32 name, such
//                        as WriteFile or CreateFileA)
//   QN_FAULT_ERROR=E     the Win32 error number of the failure (default 5)
//   QN_FAULT_SHORT=B     instead of failing, the read or write is cut short
//                        to B bytes
//   QN_FAULT_CALLS=FILE  when the process exits, every platform call is
//                        listed in FILE, one line each: number, name,
//                        ok/failed, and its first number (the byte count of a
//                        read or write)
//   QN_FAULT_ALLOC=N     the Nth allocation of the counting allocator fails
//                        (1 is the first of the run)
//   QN_FAULT_ALLOC_FROM=N  every allocation from the Nth on fails: memory
//                        runs out and stays out (wins over QN_FAULT_ALLOC)
//   QN_FAULT_ALLOCS=FILE when the process exits, the number of allocations
//                        the run asked for is written to FILE
//   QN_FAULT_SIGNAL=S:NAME:N  just before the Nth platform call of kind NAME
//                        (its Win32 name), the process sends itself the
//                        signal S, as another process could at that moment
//
// The release build has none of this.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "driver/command_line.h"
#include "driver/program.h"
#include "errors/launcher.h"
#include "platform/heap.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/process_start.h"
#include "testing/fault_platform.h"
#include "testing/heap_fault.h"

namespace {

using namespace qn::platform;

std::optional<std::uint32_t> number(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::uint32_t n = 0;
  auto r = std::from_chars(text->data(), text->data() + text->size(), n);
  if (r.ec != std::errc() || r.ptr != text->data() + text->size()) return std::nullopt;
  return n;
}

// The calls are numbered from 0 without a gap; the first number past them
// has no name.
std::optional<Call> callNamed(const std::string& name) {
  for (int i = 0;; ++i) {
    auto call = static_cast<Call>(i);
    const std::string_view known = callName(call);
    if (known.empty()) return std::nullopt;
    if (name == known) return call;
  }
}

// Lists the calls, and tells the number of allocations, when the process ends
// through the platform's exit.
class ListingFaultPlatform : public FaultPlatform {
 public:
  ListingFaultPlatform(Platform& inner, std::optional<std::string> listing,
                       std::optional<std::string> allocations)
      : FaultPlatform(inner), listing_(std::move(listing)), allocations_(std::move(allocations)) {
    setExitThrows(false);
  }

  [[noreturn]] void exitProcess(int code) override {
    list();
    FaultPlatform::exitProcess(code);
  }
  [[noreturn]] void exitBySignal(int signal) override {
    list();
    FaultPlatform::exitBySignal(signal);
  }

 private:
  void list() {
    if (allocations_)
      std::ofstream(*allocations_, std::ios::trunc) << heapAllocationsCounted() << '\n';
    if (listing_) {
      std::ofstream out(*listing_, std::ios::trunc);
      std::size_t n = 0;
      for (const CallRecord& c : calls())
        out << ++n << ' ' << callName(c.call) << ' ' << (c.ok ? "ok" : "failed") << ' ' << c.a
            << '\n';
    }
  }

  std::optional<std::string> listing_;
  std::optional<std::string> allocations_;
};

// QN_FAULT_SIGNAL: "S:NAME:N" sends the process the signal S just before
// the Nth call of kind NAME.
void planSignal(FaultPlatform& platform, const std::optional<std::string>& plan) {
  if (!plan) return;
  const std::size_t first = plan->find(':');
  const std::size_t last = plan->rfind(':');
  if (first == std::string::npos || last == first) return;
  const auto signal = number(plan->substr(0, first));
  const auto kind = callNamed(plan->substr(first + 1, last - first - 1));
  const auto nth = number(plan->substr(last + 1));
  if (!signal || !kind || !nth) return;
  platform.beforeCall(*kind, static_cast<int>(*nth),
                      [signal = static_cast<int>(*signal)] { ::kill(::getpid(), signal); });
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file; a process that cannot be made safe ends
  // at once, having said why on the standard error stream.
  if (!qn::platform::prepareProcess()) return 1;
  // Memory that runs out before the runtime has its own answer ends the run
  // as it would end there.
  qn::platform::endOnNoMemory(qn::errors::kNoMemoryAtStartUp);
  const std::string line = qn::driver::commandLineOf(argc, argv);
  PosixPlatform system;
  ListingFaultPlatform platform(system, system.getEnv("QN_FAULT_CALLS"),
                                system.getEnv("QN_FAULT_ALLOCS"));
  std::optional<Call> kind;
  if (auto name = system.getEnv("QN_FAULT_KIND")) kind = callNamed(*name);
  if (auto nth = number(system.getEnv("QN_FAULT_CALL")); nth && *nth > 0) {
    auto bytes = number(system.getEnv("QN_FAULT_SHORT"));
    if (bytes && kind) {
      platform.shortenCall(*kind, static_cast<int>(*nth), *bytes);
    } else {
      std::uint32_t error = number(system.getEnv("QN_FAULT_ERROR")).value_or(5);
      platform.failCall(kind, static_cast<int>(*nth), error);
    }
  }
  planSignal(platform, system.getEnv("QN_FAULT_SIGNAL"));
  // The allocations are counted from here, where the run begins.
  if (auto from = number(system.getEnv("QN_FAULT_ALLOC_FROM")); from && *from > 0) {
    planHeapFailure(*from, true);
  } else {
    planHeapFailure(number(system.getEnv("QN_FAULT_ALLOC")).value_or(0), false);
  }
  return qn::driver::runProgram(platform, line);
}
