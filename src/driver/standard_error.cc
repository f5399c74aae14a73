/*
 * Sends text straight to a process stream, repeating the write on what is left until the text is
 * used up; the message form joins its line end first, so that both travel in one buffer.
 */
#include "driver/standard_error.h"

#include <cstdint>
#include <string>

namespace qn::driver {

bool writeStandardStream(platform::Platform& platform, platform::StdStream stream,
                         std::string_view text) {
  const platform::OsHandle out = platform.getStdHandle(stream);
  if (out == platform::kInvalidHandle || out == 0) return false;
  while (!text.empty()) {
    std::uint32_t written = 0;
    const auto count = static_cast<std::uint32_t>(text.size());
    // A successful write of nothing also ends it, or the loop would never finish.
    if (!platform.writeFile(out, text.data(), count, &written) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

void tellOnStandardError(platform::Platform& platform, std::string_view message) {
  std::string line(message);
  line += platform::kMessageLineEnd;
  writeStandardStream(platform, platform::StdStream::kError, line);
}

}  // namespace qn::driver
