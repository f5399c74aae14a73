#include "errors/trace_procedures.h"

#include <cstdint>
#include <limits>

#include "errors/call_trace.h"

namespace qn::errors {
namespace {

// The frame a query asks for: level 0 when the argument is left out or not a
// number; none for a negative level.
const TraceFrame* queried(const CallTrace& trace, core::Args args) {
  const core::Value& level = core::arg(args, 0);
  const std::int64_t n = level.isNumber() ? level.asInteger() : 0;
  if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  return trace.walk(static_cast<std::uint32_t>(n));
}

}  // namespace

core::Value PROCNAME(const CallTrace& trace, core::Args args) {
  const TraceFrame* f = queried(trace, args);
  return core::Value::text(f != nullptr && f->name != nullptr ? f->name : "");
}

core::Value PROCLINE(const CallTrace& trace, core::Args args) {
  const TraceFrame* f = queried(trace, args);
  return core::Value::integer(f != nullptr ? f->line : 0);
}

}  // namespace qn::errors
