#include "errors/trace_procedures.h"

#include <cstdint>
#include <limits>

#include "errors/call_trace.h"
#include "errors/error_scope.h"

namespace qn::errors {
namespace {

// The frame a query asks for: level 0 when the argument is left out or not a
// number; none for a negative level.
const TraceFrame* queried(core::Args args) {
  const core::Value& level = core::arg(args, 0);
  const std::int64_t n = level.isNumber() ? level.asInteger() : 0;
  if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  const CallTrace& trace = platform::Installed<ErrorScope>::get().callTrace();
  return trace.walk(static_cast<std::uint32_t>(n));
}

}  // namespace

core::Value PROCNAME(core::Args args) {
  const TraceFrame* f = queried(args);
  return core::Value::text(f != nullptr && f->name != nullptr ? f->name : "");
}

core::Value PROCLINE(core::Args args) {
  const TraceFrame* f = queried(args);
  return core::Value::integer(f != nullptr ? f->line : 0);
}

void installTraceLocator(core::CoreScope& core) {
  core.allocator().locator = []() -> core::Location {
    const TraceFrame top = platform::Installed<ErrorScope>::get().callTrace().innermost();
    return {top.name, top.line};
  };
}

}  // namespace qn::errors
