#include "errors/call_trace.h"

namespace qn::errors {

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
  *current_ = core::Location{};
}

}  // namespace qn::errors
