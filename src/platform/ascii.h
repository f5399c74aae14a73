// ASCII letter case, the only case the runtime knows: a to z and A to Z.
// Every other byte, the 8-bit characters of the ANSI code page included,
// stays as it is and matches only itself. And the runtime's blanks: space,
// tab, carriage return and line feed. Written here, in the lowest layer, so
// that the platform's own reading of settings and every layer above use the
// one rule.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace qn::platform {

// `c` with a to z made A to Z.
constexpr char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The bytes of `word` each as upperAscii makes it, all at once: a byte below
// 0x80 whose value lies in a to z loses 0x20. The order of the bytes does
// not matter.
template <std::unsigned_integral Word>
requires(sizeof(Word) >= sizeof(unsigned))  // no promotion to a signed int
    constexpr Word upperAsciiWord(Word word) {
  constexpr Word kEach = static_cast<Word>(~Word{0}) / 0xFF;  // 0x01 in every byte
  constexpr Word kHigh = kEach * 0x80;
  // A byte's low seven bits plus a number below 0x81 stay within the byte;
  // its high bit then tells whether they reached 'a', or passed 'z'.
  const Word low = word & ~kHigh;
  const Word fromA = low + kEach * (0x80 - 'a');
  const Word pastZ = low + kEach * (0x80 - 'z' - 1);
  const Word lower = fromA & ~pastZ & ~word & kHigh;
  return word - (lower >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

// Two words that stand for sixteen bytes one after the other: `first`
// holds the first eight, in memory order.
struct WordPair {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};

// The bytes of both words each as upperAscii makes it. Where the compiler
// has vectors of bytes (GCC and Clang), all sixteen at once: a byte is a
// lower-case letter when it lies less than 26 above 'a', counted as an
// unsigned byte, which every other byte below 'a' passes over.
inline WordPair upperAsciiPair(WordPair words) {
#if defined(__GNUC__)
  using Words = std::uint64_t __attribute__((vector_size(16)));
  using Bytes = unsigned char __attribute__((vector_size(16)));
  const Words in = {words.first, words.second};
  const Bytes bytes = reinterpret_cast<Bytes>(in);
  const Bytes fromA = bytes - static_cast<unsigned char>('a');
  const Bytes lower = reinterpret_cast<Bytes>(fromA < static_cast<unsigned char>('z' - 'a' + 1));
  const Words out =
      reinterpret_cast<Words>(bytes - (lower & static_cast<unsigned char>('a' - 'A')));
  return {out[0], out[1]};
#else
  return {upperAsciiWord(words.first), upperAsciiWord(words.second)};
#endif
}

// Whether `a` and `b` are the same text when ASCII letters are compared
// without regard to case.
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

// Whether `text` begins with `prefix`, ASCII letters compared without
// regard to case.
constexpr bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Whether `c` is a blank: space, tab, carriage return or line feed. Every
// blank lies at or below the space, so that most characters are told apart
// by one comparison.
constexpr bool isBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && (u == ' ' || u == '\t' || u == '\r' || u == '\n');
}

// Whether `text` starts and ends with a character above the space, as names
// mostly do: then it has no blank to trim, which two comparisons tell.
constexpr bool hasNoBlankEnds(std::string_view text) {
  auto aboveSpace = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  return !text.empty() && aboveSpace(text.front()) && aboveSpace(text.back());
}

// `text` without its leading and trailing blanks. A run of spaces in front,
// as a number right-aligned in its field has, is counted eight at a time:
// the spaces before the first other byte of each word, whose place in the
// word depends on the byte order (a word of spaces only has no other byte,
// and all eight count). Other blanks are taken one by one after the run.
constexpr std::string_view trimBlanks(std::string_view text) {
  constexpr bool kLittle = std::endian::native == std::endian::little;
  constexpr bool kByWords = kLittle || std::endian::native == std::endian::big;
  constexpr std::uint64_t kSpaces = 0x2020202020202020u;  // eight ' ' in any byte order
  if (kByWords && !std::is_constant_evaluated()) {
    while (text.size() >= sizeof kSpaces && text.front() == ' ') {
      std::uint64_t word;
      std::memcpy(&word, text.data(), sizeof word);
      const std::uint64_t others = word ^ kSpaces;  // 0 in each byte that is a space
      const auto spaces =
          static_cast<std::size_t>(kLittle ? std::countr_zero(others) : std::countl_zero(others)) /
          8;
      text.remove_prefix(spaces);
      if (spaces < sizeof kSpaces) break;
    }
  }
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace qn::platform
