/*
 * Builds the end-of-run memory summary as one text, writes it to the diagnostics, then traces the
 * remaining blocks one by one. Shutdown calls it after releasing the runtime's own tables and
 * settings, so that those are not reported as left over.
 */
#include "driver/memory_report.h"

#include <string>
#include <string_view>

#include "core/number_text.h"
#include "files/diagnostics.h"

namespace qn::driver {
namespace {

// The report is assembled outside the counting allocator, so that writing it
// does not change what it reports.
using Text = std::string;

void appendNumber(Text& out, std::int64_t n) {
  core::IntegerDigits digits;
  out.append(core::integerText(digits, n));
}

// "N bytes (M blocks)".
void appendAmount(Text& out, std::int64_t bytes, std::int64_t blocks) {
  appendNumber(out, bytes);
  out += " bytes (";
  appendNumber(out, blocks);
  out += " blocks)";
}

}  // namespace

void writeMemoryReport(const core::AllocatorState& memory, files::FilesScope& files, bool always,
                       const TraceOutput& trace) {
  // A copy, so the check, the totals and the warning all use the same figures.
  const core::MemoryCounts counts = memory.counts;
  if (counts.blocks == 0 && !always) return;
  Text report;
  report += files::kCrLf;
  report += "----------------------------------------";
  report += files::kCrLf;
  report += "Total memory allocated: ";
  appendAmount(report, counts.peakBytes, counts.peakBlocks);
  if (counts.blocks != 0) {
    report += files::kCrLf;
    report += "WARNING! Memory allocated but not released: ";
    appendAmount(report, counts.bytes, counts.blocks);
  }
  report += files::kCrLf;
  files::writeDiagnostic(files, report);

  // This follows the summary, so a low trace level silences the block lines but not the warning.
  if (trace.level() < kTraceError) return;
  std::int64_t position = 0;
  // Blocks are numbered from 1 in visiting order; a block of 24 bytes gives "Block 1 (size 24)
  // MAIN(27)".
  core::forEachBlock(memory, [&](const core::BlockInfo& block) {
    Text line = "core/allocator.cc: QN_TR_ERROR Block ";
    appendNumber(line, ++position);
    line += " (size ";
    appendNumber(line, static_cast<std::int64_t>(block.size));
    line += ") ";
    // Appending a null pointer to a string is undefined, so a block without a procedure shows just
    // the line in parentheses.
    if (block.location.procedure != nullptr) line += block.location.procedure;
    line += "(";
    appendNumber(line, block.location.line);
    line += ")";
    line += files::kCrLf;
    trace.write(line);
  });
}

}  // namespace qn::driver
