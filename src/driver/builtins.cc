#include "driver/builtins.h"

#include <cstdint>
#include <limits>

#include "core/number_text.h"
#include "platform/platform.h"

namespace qn::driver {

core::Value SETHANDLECOUNT(core::Args args) {
  const core::Value& n = core::arg(args, 0);
  std::int64_t wanted = n.asInteger();
  std::uint32_t count = 0;
  if (n.isNumber() && wanted >= 0 && wanted <= std::numeric_limits<std::uint32_t>::max())
    count = static_cast<std::uint32_t>(wanted);
  return core::Value::integer(platform::current().setHandleCount(count));
}

core::Value AADD(core::Value& list, core::Value value) {
  list.mutableList().push_back(value);
  return value;
}

namespace {

constexpr std::int64_t kMaxWidth = 255;
constexpr std::int64_t kMaxDecimals = 15;
static_assert(kMaxDecimals <= core::kMaxFixedDecimals);

core::String digitsOf(const core::Value& n, std::int64_t decimals) {
  if (n.isInteger() && decimals == 0) {
    core::IntegerDigits digits;
    return core::toString(core::integerText(digits, n.asInteger()));
  }
  core::FixedDigits digits;
  return core::toString(core::fixedText(digits, n.asDouble(), static_cast<int>(decimals)));
}

}  // namespace

core::Value STR(core::Args args) {
  const core::Value& n = core::arg(args, 0);
  if (!n.isNumber()) return core::Value::text("");
  std::int64_t width = 10;
  std::int64_t decimals = n.isInteger() ? 0 : 2;
  if (core::arg(args, 1).isNumber()) width = core::arg(args, 1).asInteger();
  if (core::arg(args, 2).isNumber()) decimals = core::arg(args, 2).asInteger();
  if (width < 1) width = 1;
  if (width > kMaxWidth) width = kMaxWidth;
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  core::String digits = digitsOf(n, decimals);
  auto w = static_cast<std::size_t>(width);
  if (digits.empty() || digits.size() > w) return core::Value::text(core::String(w, '*'));
  return core::Value::text(core::String(w - digits.size(), ' ') + digits);
}

core::Value ALLTRIM(core::Args args) {
  std::string_view s = core::arg(args, 0).asText();
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return core::Value::text("");
  std::size_t last = s.find_last_not_of(' ');
  return core::Value::text(s.substr(first, last - first + 1));
}

}  // namespace qn::driver
