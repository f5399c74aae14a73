/*
 * Formats doubles in the caller's buffer; the returned view lives only as long as that buffer.
 */
#include "core/number_text.h"

#include <cmath>
#include <system_error>

namespace qn::core {

std::string_view fixedText(FixedDigits& digits, double d, int decimals) {
  // These limits keep the longest text at 326 characters, the size of FixedDigits.
  if (!std::isfinite(d) || decimals < 0 || decimals > kMaxFixedDecimals) return {};
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), d,
                                       std::chars_format::fixed, decimals);
  if (ec != std::errc()) return {};
  return std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace qn::core
