// Numbers as decimal text, written into a buffer that the caller holds, so
// that writing one allocates nothing. The unrecoverable-error message, which
// is written also when memory has run out, takes its numbers from here, as do
// the texts of values and the memory report.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <limits>
#include <string_view>

namespace qn::core {

// Room for any whole number of up to 64 bits in decimal: 20 digits and a sign.
using IntegerDigits = std::array<char, 24>;

// The decimal text of `n`, written at the start of `digits`.
template <std::integral T>
std::string_view integerText(IntegerDigits& digits, T n) {
  static_assert(std::numeric_limits<T>::digits10 + 2 <= sizeof(IntegerDigits));
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), n);
  (void)ec;  // the buffer holds every such number
  return std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

// The most decimals fixedText writes.
inline constexpr int kMaxFixedDecimals = 15;

// Room for any finite double in fixed notation with up to kMaxFixedDecimals
// decimals: its whole digits (309 for the largest), a sign and a point.
using FixedDigits =
    std::array<char, std::numeric_limits<double>::max_exponent10 + 1 + 2 + kMaxFixedDecimals>;

// The text of `d` rounded to `decimals` decimals in fixed notation ("-12.50"
// for -12.5 with 2), written at the start of `digits`. Empty when `d` is not
// finite or `decimals` is outside 0 to kMaxFixedDecimals.
std::string_view fixedText(FixedDigits& digits, double d, int decimals);

}  // namespace qn::core
