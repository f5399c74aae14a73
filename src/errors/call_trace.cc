#include "errors/call_trace.h"

#include <cstdint>
#include <limits>

#include "errors/error_scope.h"

namespace qn::errors {

void CallTrace::enter(const char* name) {
  frames_.push_back({name, 0});
  top_ = frames_.back();
}

void CallTrace::leave() {
  if (frames_.empty()) return;
  frames_.pop_back();
  top_ = frames_.empty() ? TraceFrame{nullptr, 0} : frames_.back();
}

void CallTrace::setLine(std::uint16_t line) {
  if (frames_.empty()) return;
  frames_.back().line = line;
  top_.line = line;
}

const TraceFrame& CallTrace::frame(std::size_t i) const {
  static const TraceFrame kNone{nullptr, 0};
  return i < frames_.size() ? frames_[i] : kNone;
}

const TraceFrame* CallTrace::walk(std::uint32_t level) const {
  // The query's own frame is the innermost one; level + 1 steps lead to the
  // frame asked for, which exists only when that many frames lie below.
  // Compared without adding to `level`, which may be the largest value of a
  // 32-bit size.
  if (frames_.size() < 2 || level > frames_.size() - 2) return nullptr;
  return &frames_[frames_.size() - 2 - level];
}

void CallTrace::clear() {
  core::Vector<TraceFrame>().swap(frames_);
  top_ = {nullptr, 0};
}

CallTrace& callTrace() {
  return platform::Installed<ErrorScope>::get().callTrace();
}

void installTraceLocator() {
  core::setLocator([]() -> core::Location {
    const TraceFrame top = callTrace().innermost();
    return {top.name, top.line};
  });
}

namespace {

// The frame a query asks for: level 0 when the argument is left out or not a
// number; none for a negative level.
const TraceFrame* queried(core::Args args) {
  const core::Value& level = core::arg(args, 0);
  const std::int64_t n = level.isNumber() ? level.asInteger() : 0;
  if (n < 0 || n > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  return callTrace().walk(static_cast<std::uint32_t>(n));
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

}  // namespace qn::errors
