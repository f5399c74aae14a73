/*
 * Formats, trims and appends values for the test driver, reading optional arguments through
 * core::arg so that an omitted one counts as nothing. STR settles width and decimals, has the
 * number written as digits, and lets alignRight place them in a stack buffer that becomes the
 * text. AADD and SETHANDLECOUNT act on an object passed by reference.
 */
#include "driver/builtins.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "core/copy_few.h"
#include "core/number_text.h"
#include "platform/ascii.h"
#include "platform/platform.h"

namespace qn::driver {

core::Value SETHANDLECOUNT(platform::Platform& os, core::Args args) {
  const core::Value& n = core::arg(args, 0);
  std::int64_t wanted = n.asInteger();
  std::uint32_t count = 0;
  // asInteger saturates, so 1e300 arrives as the largest 64-bit integer and is refused here
  // instead of wrapping in the cast.
  if (n.isNumber() && wanted >= 0 && wanted <= std::numeric_limits<std::uint32_t>::max())
    count = static_cast<std::uint32_t>(wanted);
  return core::Value::integer(os.setHandleCount(count));
}

core::Value AADD(core::Value& list, core::Value value) {
  list.mutableList().push_back(value);
  return value;
}

namespace {

constexpr std::int64_t kMaxWidth = 255;
constexpr std::int64_t kMaxDecimals = 15;
static_assert(kMaxDecimals <= core::kMaxFixedDecimals);

}  // namespace

core::Value STR(core::Args args) {
  const core::Value& n = core::arg(args, 0);
  if (!n.isNumber()) return core::Value::text("");
  std::int64_t width = 10;
  std::int64_t decimals = n.isInteger() ? 0 : 2;
  if (core::arg(args, 1).isNumber()) width = core::arg(args, 1).asInteger();
  if (core::arg(args, 2).isNumber()) decimals = core::arg(args, 2).asInteger();
  // Clamped before the span is made over the 255-character buffer: -3 becomes 1, 1000000 becomes
  // 255.
  if (width < 1) width = 1;
  if (width > kMaxWidth) width = kMaxWidth;
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  std::array<char, kMaxWidth> padded;
  const std::span<char> field(padded.data(), static_cast<std::size_t>(width));
  // Whole numbers avoid the double, which cannot hold every integer beyond 2^53.
  if (n.isInteger() && decimals == 0) {
    core::IntegerDigits digits;
    alignRight(core::integerText(digits, n.asInteger()), field);
  } else {
    core::FixedDigits digits;
    alignRight(core::fixedText(digits, n.asDouble(), static_cast<int>(decimals)), field);
  }
  return core::Value::text(std::string_view(field.data(), field.size()));
}

core::Value ALLTRIM(core::Args args) {
  return core::Value::text(platform::trimBlanks(core::arg(args, 0).asText()));
}

void alignRight(std::string_view text, std::span<char> field) {
  if (text.empty() || text.size() > field.size()) {
    std::fill(field.begin(), field.end(), '*');
    return;
  }
  // For "-42" in ten characters, 10 - 3 gives 7 blanks and the digits start at index 7.
  const auto blanks = static_cast<std::ptrdiff_t>(field.size() - text.size());
  std::fill_n(field.begin(), blanks, ' ');
  // The digits of a whole number are few enough to copy in place.
  core::copyText(text, field.data() + blanks);
}

}  // namespace qn::driver
