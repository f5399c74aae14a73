// CallTrace: the stack of active procedures and operations.
//
// Whoever calls a named operation enters a frame for it under the
// operation's name (line 0) and leaves it when the call returns; a procedure
// sets its own frame's line at each numbered step. The error report and the
// unrecoverable-error exit print the chain. Frame names must have static
// storage duration (they are the operations' names). The procedures that
// query the trace are in trace_procedures.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/allocator.h"

namespace qn::errors {

struct TraceFrame {
  const char* name;
  std::uint16_t line;
};

class CallTrace {
 public:
  // An empty trace. With `current`, the trace keeps the name and line of
  // its innermost frame there as they change (the allocator's current
  // location, so that every block remembers where it was made); `current`
  // must outlive the trace. Without it, the trace keeps them in a location
  // of its own.
  explicit CallTrace(core::Location* current = nullptr)
      : current_(current != nullptr ? current : &own_) {}
  CallTrace(const CallTrace&) = delete;
  CallTrace& operator=(const CallTrace&) = delete;

  // Enters a frame named `name`, with line 0, above the others. Entering,
  // leaving and setting the line are kept beside their callers (every named
  // call of the run makes them), with only the trace's growth out of line.
  [[gnu::always_inline]] void enter(const char* name) {
    frames_.push_back({name, 0});
    *current_ = {name, 0};
  }
  // Leaves the innermost frame (nothing when there is none).
  [[gnu::always_inline]] void leave() {
    if (frames_.empty()) return;
    leaveEntered();
  }
  // Leaves the innermost frame, which the caller entered and has not left
  // (a Frame's own), so that there is one to leave.
  [[gnu::always_inline]] void leaveEntered() {
    frames_.pop_back();
    *current_ = frames_.empty() ? core::Location{} : locationOf(frames_.back());
  }
  // The same, where the caller knows the frame below the one it leaves: its
  // name and line as innermost() gave them when it entered its own (a
  // procedure changes only its own line, so they are still the same).
  [[gnu::always_inline]] void leaveEnteredTo(core::Location below) {
    frames_.pop_back();
    *current_ = below;
  }
  // Leaves the innermost frame, which the caller entered and has not left,
  // and enters a frame named `name`, with line 0, in its place: as
  // leaveEntered and then enter, between which nothing runs, but without
  // the trace's growth, for the new frame takes the room of the one left.
  [[gnu::always_inline]] void leaveEnteredAndEnter(const char* name) {
    frames_.back() = {name, 0};
    *current_ = {name, 0};
  }
  // Sets the line of the innermost frame (nothing when there is none).
  [[gnu::always_inline]] void setLine(std::uint16_t line) {
    if (frames_.empty()) return;
    setOwnLine(line);
  }
  // Sets the line of the innermost frame, which is the caller's own (one it
  // runs in), so that there is one to set.
  [[gnu::always_inline]] void setOwnLine(std::uint16_t line) {
    frames_.back().line = line;
    current_->line = line;
  }

  std::size_t depth() const { return frames_.size(); }
  // Frame i counted from the bottom (0 is the bottom frame); from depth() on,
  // a frame with a null name and line 0.
  const TraceFrame& frame(std::size_t i) const;

  // The trace walk of PROCNAME and PROCLINE, where the innermost frame is
  // the query's own: step to the caller level + 1 times; null when the walk
  // would pass below the bottom frame.
  const TraceFrame* walk(std::uint32_t level) const;

  // The innermost frame, or a frame with a null name when there is none.
  TraceFrame innermost() const { return {current_->procedure, current_->line}; }
  // The same as the allocator's location.
  [[gnu::always_inline]] core::Location innermostLocation() const { return *current_; }

  // Empties the trace and releases its memory.
  void clear();

 private:
  static core::Location locationOf(const TraceFrame& frame) { return {frame.name, frame.line}; }

  core::Vector<TraceFrame> frames_;
  // The location of its own, for a trace that was handed none.
  core::Location own_;
  // Where the innermost frame's name and line are kept, apart from frames_
  // (the location handed in, or own_): written only once frames_ has grown,
  // so that the trace's own growth is remembered at the frame that was
  // innermost before. Every change of the innermost frame writes it, so
  // that it always matches the top of frames_.
  core::Location* current_;
};

// Enters a frame of `trace` for its lifetime.
class Frame {
 public:
  [[gnu::always_inline]] Frame(CallTrace& trace, const char* name)
      : trace_(trace), below_(trace.innermostLocation()) {
    trace_.enter(name);
  }
  [[gnu::always_inline]] ~Frame() { trace_.leaveEnteredTo(below_); }
  // Leaves this frame and enters one named `name` in its place, which this
  // Frame then leaves: for one step that follows another at once.
  [[gnu::always_inline]] void next(const char* name) { trace_.leaveEnteredAndEnter(name); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  CallTrace& trace_;
  // The frame that was innermost when this one was entered, which is
  // innermost again when it is left.
  core::Location below_;
};

// Calls `fn(args...)` in a frame of `trace` named `name`.
template <class Fn, class... A>
[[gnu::always_inline]] inline decltype(auto) call(CallTrace& trace, const char* name, Fn&& fn,
                                                  A&&... args) {
  Frame frame(trace, name);
  return std::forward<Fn>(fn)(std::forward<A>(args)...);
}

}  // namespace qn::errors
