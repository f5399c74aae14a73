// Copying a short text without a call of the C library's copy, whose setup
// costs more than the few bytes of a name or a number.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace qn::core {

// The `Word`-sized piece at `from` moved to `to`.
template <class Word>
void moveWord(const char* from, char* to) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  std::memcpy(to, &word, sizeof word);
}

// The longest text copyFew copies.
inline constexpr std::size_t kFewChars = 16;

// Copies `text`, at most kFewChars characters long, to `to` in two moves
// that may overlap, the second only writing again what the first one
// wrote: nothing beyond the text is read, nor written beyond its length.
inline void copyFew(std::string_view text, char* to) {
  const std::size_t n = text.size();
  const char* from = text.data();
  if (n >= 8) {
    moveWord<std::uint64_t>(from, to);
    moveWord<std::uint64_t>(from + n - 8, to + n - 8);
  } else if (n >= 4) {
    moveWord<std::uint32_t>(from, to);
    moveWord<std::uint32_t>(from + n - 4, to + n - 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace qn::core
