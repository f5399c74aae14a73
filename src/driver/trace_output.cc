#include "driver/trace_output.h"

#include <iterator>
#include <string>

#include "driver/standard_error.h"
#include "files/diagnostics.h"
#include "platform/ascii.h"

namespace qn::driver {
namespace {

// Held in place, so that the table holds no pointer that the loader would
// have to relocate at every start.
constexpr char kLevelNames[][sizeof "QN_TR_WARNING"] = {
    "QN_TR_ALWAYS", "QN_TR_FATAL", "QN_TR_ERROR", "QN_TR_WARNING", "QN_TR_INFO", "QN_TR_DEBUG"};

// Why the file layer could not make `name`: the system's words for the
// error that the platform met, or for what made the layer refuse the name
// itself before asking it (a name too long for the layer, no free slot).
std::string failureReason(platform::Platform& platform, const files::FileLayer& files,
                          const std::string& name) {
  namespace error = platform::Win32Error;
  if (name.size() > files::FileLayer::kMaxName) return platform.errorText(error::kFilenameTooLong);
  if (files.lastError() == files::Code::kTooManyOpen)
    return platform.errorText(error::kTooManyOpenFiles);
  // A file of a type the system has no name for is refused as access denied.
  const std::uint32_t met = platform.lastError();
  return platform.errorText(met != error::kSuccess ? met : error::kAccessDenied);
}

}  // namespace

std::optional<int> traceLevelFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kLevelNames); ++i)
    if (platform::equalsIgnoringCase(name, kLevelNames[i])) return static_cast<int>(i);
  return std::nullopt;
}

TraceOutput::TraceOutput(platform::Platform& platform, files::FilesScope& files) : files_(files) {
  if (auto name = platform.getEnv("QN_TR_LEVEL"); name && !name->empty()) {
    if (const std::optional<int> level = traceLevelFromName(*name)) {
      level_ = *level;
    } else {
      tellOnStandardError(
          platform, "QN_TR_LEVEL: \"" + *name + "\" is not a trace level; QN_TR_WARNING is used");
    }
  }
  auto name = platform.getEnv("QN_TR_OUTPUT");
  if (name && !name->empty()) {
    // The open must not disturb the last-error code that the program sees.
    files::FileLayer& layer = files.layer();
    std::uint16_t saved = layer.lastError();
    // The user names the file, and may point the name anywhere: a link is
    // followed.
    file_ = layer.createThroughLink(*name, files::AttrNormal);
    if (file_ == files::kNoHandle)
      tellOnStandardError(platform, "QN_TR_OUTPUT: cannot open " + *name + ": " +
                                        failureReason(platform, layer, *name));
    layer.setLastError(saved);
  }
}

void TraceOutput::write(std::string_view text) const {
  if (file_ == files::kNoHandle) {
    files::writeDiagnostic(files_, text);
    return;
  }
  while (!text.empty()) {
    auto piece = static_cast<std::uint16_t>(text.size() > 0xFFFF ? 0xFFFF : text.size());
    std::uint16_t done = files_.layer().write(file_, text.data(), piece);
    if (done == 0) return;
    text.remove_prefix(done);
  }
}

}  // namespace qn::driver
