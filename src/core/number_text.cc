#include "core/number_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qn::core {
namespace {

// A whole number of up to 36 * 32 bits, as 32-bit limbs, the least
// significant first. A finite double times 10 to the most decimals is a
// 53-bit significand times at most 2^50 times at most 2^971: 1074 bits.
class Whole {
 public:
  explicit Whole(std::uint64_t n) {
    while (n != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(n);
      n >>= 32;
    }
  }

  void multiply(std::uint32_t k) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t v = std::uint64_t{limbs_[i]} * k + carry;
      limbs_[i] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // Times 2^bits; the product must fit.
  void shiftLeft(std::size_t bits) {
    if (size_ == 0) return;
    const std::size_t words = bits / 32;
    const unsigned part = bits % 32;
    std::size_t size = size_ + words;
    if (part != 0) {
      limbs_[size] = 0;
      for (std::size_t i = size_; i-- > 0;) {
        limbs_[i + words + 1] |= limbs_[i] >> (32 - part);
        limbs_[i + words] = limbs_[i] << part;
      }
      if (limbs_[size] != 0) ++size;
    } else {
      for (std::size_t i = size_; i-- > 0;) limbs_[i + words] = limbs_[i];
    }
    for (std::size_t i = 0; i < words; ++i) limbs_[i] = 0;
    size_ = size;
  }

  // Divided by 2^bits, rounded to the nearest, a tie to the even one.
  void shiftRightRounded(std::size_t bits) {
    const bool up = bit(bits - 1) && (anyBelow(bits - 1) || bit(bits));
    shiftRight(bits);
    if (up) addOne();
  }

  // Divided by `k` (not 0); gives the remainder.
  std::uint32_t divide(std::uint32_t k) {
    std::uint64_t rest = 0;
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t v = rest << 32 | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(v / k);
      rest = v % k;
    }
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
    return static_cast<std::uint32_t>(rest);
  }

  bool isZero() const { return size_ == 0; }

 private:
  static constexpr std::size_t kLimbs = 36;

  bool bit(std::size_t i) const {
    return i / 32 < size_ && ((limbs_[i / 32] >> (i % 32)) & 1) != 0;
  }
  // Whether any of the bits below bit `i` is set.
  bool anyBelow(std::size_t i) const {
    const std::size_t words = i / 32;
    for (std::size_t w = 0; w < words && w < size_; ++w)
      if (limbs_[w] != 0) return true;
    return words < size_ && (limbs_[words] & ((std::uint32_t{1} << (i % 32)) - 1)) != 0;
  }
  void shiftRight(std::size_t bits) {
    const std::size_t words = bits / 32;
    if (words >= size_) {
      size_ = 0;
      return;
    }
    const unsigned part = bits % 32;
    const std::size_t size = size_ - words;
    for (std::size_t i = 0; i < size; ++i) {
      std::uint32_t v = limbs_[i + words] >> part;
      if (part != 0 && i + words + 1 < size_) v |= limbs_[i + words + 1] << (32 - part);
      limbs_[i] = v;
    }
    size_ = size;
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }
  void addOne() {
    for (std::size_t i = 0; i < size_; ++i)
      if (++limbs_[i] != 0) return;
    limbs_[size_++] = 1;
  }

  std::array<std::uint32_t, kLimbs> limbs_{};
  std::size_t size_ = 0;
};

}  // namespace

// The exact value of the double, m * 2^e, times 10^decimals, rounded to a
// whole number as printf's "%.*f" rounds it (to the nearest, a tie to the
// even one); its digits with the point put in. Done here rather than by the
// standard library's formatting, which is as exact but brings the C math
// library into the program only for the rounding mode it sets.
std::string_view fixedText(FixedDigits& digits, double d, int decimals) {
  if (!std::isfinite(d) || decimals < 0 || decimals > kMaxFixedDecimals) return {};
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const auto exponentField = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t significand =
      exponentField == 0 ? fraction : fraction | std::uint64_t{1} << 52;
  const int exponent = (exponentField == 0 ? 1 : exponentField) - 1075;

  Whole scaled(significand);
  for (int i = 0; i < decimals; ++i) scaled.multiply(10);
  if (exponent >= 0)
    scaled.shiftLeft(static_cast<std::size_t>(exponent));
  else
    scaled.shiftRightRounded(static_cast<std::size_t>(-exponent));

  // The digits of the scaled number, from the right; at least one more
  // than the decimals, so that a whole part of 0 is written.
  std::array<char, std::numeric_limits<double>::max_exponent10 + 1 + kMaxFixedDecimals + 9> text;
  std::size_t start = text.size();
  while (!scaled.isZero()) {
    std::uint32_t chunk = scaled.divide(1000000000);
    for (int i = 0; i < 9; ++i) {
      text[--start] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (start < text.size() && text[start] == '0') ++start;
  const auto places = static_cast<std::size_t>(decimals);
  while (text.size() - start < places + 1) text[--start] = '0';

  const std::size_t count = text.size() - start;
  const std::size_t length = (std::signbit(d) ? 1 : 0) + count + (places > 0 ? 1 : 0);
  if (length > digits.size()) return {};
  char* out = digits.data();
  if (std::signbit(d)) *out++ = '-';
  const std::size_t whole = count - places;
  std::memcpy(out, text.data() + start, whole);
  out += whole;
  if (places > 0) {
    *out++ = '.';
    std::memcpy(out, text.data() + start + whole, places);
  }
  return std::string_view(digits.data(), length);
}

}  // namespace qn::core
