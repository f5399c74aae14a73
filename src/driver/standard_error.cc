#include "driver/standard_error.h"

#include <cstdint>
#include <string>

namespace qn::driver {

void tellOnStandardError(platform::Platform& platform, std::string_view message) {
  const platform::OsHandle out = platform.getStdHandle(platform::StdStream::kError);
  if (out == platform::kInvalidHandle || out == 0) return;
  std::string line(message);
  line += "\r\n";
  std::string_view rest = line;
  while (!rest.empty()) {
    std::uint32_t written = 0;
    const auto count = static_cast<std::uint32_t>(rest.size());
    if (!platform.writeFile(out, rest.data(), count, &written) || written == 0) return;
    rest.remove_prefix(written);
  }
}

}  // namespace qn::driver
