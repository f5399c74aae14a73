// Copying a short text without a call of the C library's copy, whose setup
// costs more than the few bytes of a name or a number.
#pragma once

#include <bit>
#include <cstddef>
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

// Copies `text`, of any length, to `to`: a text of at most kFewChars
// characters in place, as copyFew does, a longer one with memcpy.
inline void copyText(std::string_view text, char* to) {
  if (text.size() <= kFewChars) {
    copyFew(text, to);
  } else {
    std::memcpy(to, text.data(), text.size());
  }
}

// The longest text wordOfFew takes.
inline constexpr std::size_t kWordChars = sizeof(std::uint64_t);

// `text`, at most kWordChars characters long, as a word that holds its
// characters where they would stand in memory and 0x00 after them. On a
// little-endian machine it is read in at most two moves that may overlap
// and put together in a register, so that the word is had without the stall
// of a load that finds a few narrow stores still on their way; on any other
// it is copied into a cleared word.
inline std::uint64_t wordOfFew(std::string_view text) {
  const std::size_t n = text.size();
  const char* from = text.data();
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 4) {
      std::uint32_t first;
      std::uint32_t last;
      std::memcpy(&first, from, sizeof first);
      std::memcpy(&last, from + n - 4, sizeof last);
      // The bytes where the two overlap are the same in both.
      return first | static_cast<std::uint64_t>(last) << (8 * (n - 4));
    }
    auto byte = [from](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(from[i])) << (8 * i);
    };
    return n == 0 ? 0 : byte(0) | byte(n / 2) | byte(n - 1);
  } else {
    char bytes[kWordChars] = {};
    copyFew(text, bytes);
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
}

}  // namespace qn::core
