#include "errors/report_handler.h"

#include <array>
#include <string_view>

#include "core/quit_request.h"
#include "errors/call_trace.h"
#include "errors/error_scope.h"
#include "errors/launcher.h"
#include "errors/memo_write.h"
#include "errors/trace_procedures.h"
#include "platform/ascii.h"
#include "ui/message_boxes.h"
#include "ui/value_text.h"

namespace qn::errors {
namespace {

constexpr char kCr = '\r';
constexpr std::string_view kLogName = "qnerror.log";
constexpr std::string_view kLogSaved = "Error log saved to qnerror.log file";
constexpr std::string_view kLogNotSaved = "Error log could not be saved to qnerror.log file";
constexpr std::string_view kTitle = "Corvel for Quillon Error";

// "Called from NAME(LINE)" for each trace level from 2 on, each line ended by
// a carriage return.
core::String traceLines(CallTrace& trace) {
  core::String lines;
  for (std::int64_t level = 2;; ++level) {
    const std::array<core::Value, 1> args = {core::Value::integer(level)};
    const core::Value name = call(trace, "PROCNAME", PROCNAME, trace, core::Args(args));
    // A name of nothing but blanks counts as empty.
    if (platform::trimBlanks(name.asText()).empty()) break;
    const core::Value line = call(trace, "PROCLINE", PROCLINE, trace, core::Args(args));
    lines.append("Called from ");
    lines.append(name.asText());
    lines.push_back('(');
    lines.append(ui::ValtoChar(line));
    lines.push_back(')');
    lines.push_back(kCr);
  }
  return lines;
}

// The report with `logLine` as its third line.
core::String reportText(const Error& error, std::string_view logLine, std::string_view trace) {
  core::String text;
  text.append("Error: ").append(error.Description).push_back(kCr);
  text.append("Operation: ").append(error.Operation).push_back(kCr);
  text.append(logLine).push_back(kCr);
  text.push_back(kCr);
  text.append(trace);
  return text;
}

core::Value reportHook(ErrorScope& errors, Error& error) {
  return call(errors.callTrace(), "_ERROR", ERROR_, errors, error);
}

}  // namespace

core::Value ERRORSYS(ErrorScope& errors, core::Args) {
  const std::uint16_t line = errors.callTrace().innermost().line;
  ERRORBLOCK(errors, Hook{reportHook, line});
  return {};
}

core::Value ERROR_(ErrorScope& errors, Error& error) {
  CallTrace& calls = errors.callTrace();
  const core::String trace = traceLines(calls);
  const std::array<core::Value, 2> log = {core::Value::text(kLogName),
                                          core::Value::text(reportText(error, kLogSaved, trace))};
  const core::Value saved =
      call(calls, "MEMOWRIT", MEMOWRIT, errors.files().layer(), core::Args(log));
  // The box tells the truth about the log: when it could not be written, its
  // third line says so.
  const std::array<core::Value, 2> box = {
      saved.asLogical() ? log[1] : core::Value::text(reportText(error, kLogNotSaved, trace)),
      core::Value::text(kTitle)};
  call(calls, "MSGSTOP", ui::MSGSTOP, errors.platform(), core::Args(box));
  call(calls, "__QUIT", core::QUIT__, errors.core(), core::Args());
  return {};
}

}  // namespace qn::errors
