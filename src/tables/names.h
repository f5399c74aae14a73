// The rules for the names the table commands handle: driver names, aliases,
// field names and the parts of a file name.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "core/allocator.h"
#include "core/copy_few.h"
#include "platform/ascii.h"

namespace qn::tables {

// A driver name is used upper-cased and cut to 32 characters.
inline constexpr std::size_t kDriverNameLength = 32;
// An alias as a command takes it: its first 32 characters.
inline constexpr std::size_t kAliasTextLength = 32;
// An alias entry's name and a field's name in a work area: 63 characters.
inline constexpr std::size_t kAliasNameLength = 63;
inline constexpr std::size_t kFieldNameLength = 63;
// A data or memo file name, extension included.
inline constexpr std::size_t kFileNameLength = 255;

// The first `count` characters of `text` (all of it when shorter). Cut
// without substr, whose check of the start, which cannot fail here, keeps
// it out of line in some callers.
inline std::string_view firstChars(std::string_view text, std::size_t count) {
  return text.size() <= count ? text : std::string_view(text.data(), count);
}

// `text` cut to the size of `out`, with a to z made A to Z (every other
// character stays as it is), written into `out`: the part of `out` written.
// Kept beside its callers, for the few characters of a name are cheaper
// upper-cased in place than through a call.
inline std::string_view upperCasedInto(std::string_view text, std::span<char> out);

// `text` cut to `count` characters, with a to z made A to Z; every other
// character stays as it is.
core::String upperCased(std::string_view text, std::size_t count);

// A field's name as its field holds it, in place (no memory of its own):
// its first 16 characters upper-cased, the head, and the length of the whole
// name, at most 63 characters. The whole of a longer name is kept beside the
// field list (LongFieldNames), so that a field, whose name is mostly short,
// is no larger than its head. A new name writes only its head.
class FieldName {
 public:
  // The bytes of the name's head: its first characters, and 0x00 after the
  // last of them when it is shorter.
  static constexpr std::size_t kHeadSize = 16;

  // A name to be assigned: it holds nothing that is read until then, and
  // costs nothing to make.
  FieldName() = default;
  // The first 63 characters of `text`, with a to z made A to Z; the head
  // holds the first 16 of them.
  explicit FieldName(std::string_view text) { assignUpperCased(text); }
  // Becomes the first 63 characters of `text`, with a to z made A to Z.
  void assignUpperCased(std::string_view text);

  // The length of the whole name.
  std::size_t size() const { return size_; }
  // Whether the head holds the whole name: one of at most 16 characters.
  bool inPlace() const { return size_ <= kHeadSize; }
  // The characters in the head: the whole name when it is in place, else
  // its first 16.
  std::string_view inPlaceChars() const {
    return {reinterpret_cast<const char*>(bytes_.data()), inPlace() ? size_ : kHeadSize};
  }

  // The head: the name's first characters, then 0x00 up to the head's end,
  // so that a reader of a fixed number of them (a stored descriptor's name)
  // takes them as they stand.
  std::span<const unsigned char, kHeadSize> head() const { return bytes_; }

 private:
  char* chars() { return reinterpret_cast<char*>(bytes_.data()); }

  // Unsigned, so that copying them is defined.
  std::array<unsigned char, kHeadSize> bytes_;
  // Set by every assignment, once, after the characters.
  std::uint8_t size_;
};
static_assert(FieldName::kHeadSize <= kFieldNameLength);

// A text in a block of its own, for what only some tables have: a single
// pointer, and nothing to make or free, until it is first set.
class TextBlock {
 public:
  // The text; empty before it is first set.
  std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  operator std::string_view() const { return view(); }
  // The text, made empty when there is none yet, to be changed in place.
  core::String& text();
  // Forgets the text and gives its memory back.
  void free() noexcept { text_.reset(); }

 private:
  struct Release {
    void operator()(core::String* text) const noexcept;
  };
  std::unique_ptr<core::String, Release> text_;
};

// The whole names of the fields of one list whose names are longer than a
// FieldName's head, each in a slot of 63 characters at its field's place in
// the list (the slots of fields with a short name before it stay unused).
// No memory until the first such name; they are rare.
class LongFieldNames {
 public:
  // Keeps the first 63 characters of `text`, with a to z made A to Z, as the
  // name of field `index` of the list.
  void keep(std::size_t index, std::string_view text);
  // The name of `size` characters kept for field `index`.
  std::string_view name(std::size_t index, std::size_t size) const {
    return chars_.view().substr(index * kFieldNameLength, size);
  }

 private:
  TextBlock chars_;
};

// Whether `a` and `b` are the same name. Names of up to 16 characters, as
// driver names and aliases mostly are, are compared in place, a word or a
// few characters at a time, without a call of the C library's compare.
[[gnu::always_inline]] inline bool sameName(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  // The `Word`-sized pieces at `i` of both names are the same.
  auto same = [x, y]<class Word>(Word, std::size_t i) {
    Word p;
    Word q;
    std::memcpy(&p, x + i, sizeof p);
    std::memcpy(&q, y + i, sizeof q);
    return p == q;
  };
  if (n >= 8 && n <= 16) return same(std::uint64_t{}, 0) && same(std::uint64_t{}, n - 8);
  if (n >= 4 && n < 8) return same(std::uint32_t{}, 0) && same(std::uint32_t{}, n - 4);
  if (n < 4) return n == 0 || (x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1]);
  return a == b;
}

// A file name split at its last "\", "/" or ":": the path (that character
// included) and the file part. The file part has an extension when it holds
// a "." that is not its first character: from its last "." to the end. The
// base name is the file part without its extension. All three point into
// the name that was split.
struct NameParts {
  std::string_view path;
  std::string_view base;
  std::string_view extension;  // empty when there is none
  bool hasExtension = false;   // true also for a lone trailing "."
};
// Where the file part of `name` begins and where its last "." stands (the
// name's size when it has none), as offsets into the name.
struct SplitPoints {
  std::size_t fileStart;
  std::size_t dot;
};
SplitPoints splitPointsOf(std::string_view name);
// The two offsets come back in registers and the parts are cut where they
// are used, in place rather than with substr, whose check of the start
// cannot fail here.
inline NameParts splitFileName(std::string_view name) {
  const auto [fileStart, dot] = splitPointsOf(name);
  const char* const at = name.data();
  const std::size_t n = name.size();
  NameParts parts;
  parts.path = std::string_view(at, fileStart);
  if (dot != n && dot != fileStart) {
    parts.base = std::string_view(at + fileStart, dot - fileStart);
    parts.extension = std::string_view(at + dot, n - dot);
    parts.hasExtension = true;
  } else {
    parts.base = std::string_view(at + fileStart, n - fileStart);
  }
  return parts;
}

// `name` cut to 255 characters, then, when `hasExtension` is false,
// `extension` appended as far as the 255 characters allow. A name with an
// extension is had as it stands, a part of `name`; one without it is written
// into `buffer`, and the result is the part of it written.
using FileNameBuffer = std::array<char, kFileNameLength>;
std::string_view withDefaultExtension(std::string_view name, bool hasExtension,
                                      std::string_view extension, FileNameBuffer& buffer);

// True for a given one-character alias that the commands refuse: its
// upper-case form comes before "N" and is not "L" (A to K, M, the digits and
// every character whose code is below that of "A"). Characters compare as
// unsigned bytes.
bool isRefusedAlias(std::string_view alias);

namespace names_detail {

// The `Word`-sized piece of `from` upper-cased into `to`.
template <class Word>
void upperCaseWord(const char* from, char* to) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  word = platform::upperAsciiWord(word);
  std::memcpy(to, &word, sizeof word);
}

}  // namespace names_detail

// `text`, at most eight characters, upper-cased as one word with 0x00 after
// its characters, in the order they stand in memory (as the first of a
// pair, the cheaper way where the compiler has byte vectors).
inline std::uint64_t upperCasedWord(std::string_view text) {
  return platform::upperAsciiPair({core::wordOfFew(text), 0}).first;
}

// A name of at most 16 characters, the head, is read as two words with
// 0x00 after the name's characters, the first eight characters (fewer for a
// shorter name) and the rest, which are upper-cased as one pair and go to
// the head whole. On a little-endian machine the rest is read as the word
// that ends with the name's last character, whose characters before the
// rest are shifted out. A longer name gives its first 16 characters as
// they stand.
inline void FieldName::assignUpperCased(std::string_view text) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const std::size_t n = text.size();
  auto putHead = [this](platform::WordPair head) {
    head = platform::upperAsciiPair(head);
    std::memcpy(chars(), &head.first, sizeof head.first);
    std::memcpy(chars() + kWord, &head.second, sizeof head.second);
  };
  if (n > kHeadSize) {
    platform::WordPair head;
    std::memcpy(&head.first, text.data(), sizeof head.first);
    std::memcpy(&head.second, text.data() + kWord, sizeof head.second);
    putHead(head);
    size_ = static_cast<std::uint8_t>(n < kFieldNameLength ? n : kFieldNameLength);
    return;
  }
  if (n <= kWord) {
    putHead({core::wordOfFew(text), 0});
  } else {
    std::uint64_t first;
    std::uint64_t rest;
    std::memcpy(&first, text.data(), sizeof first);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&rest, text.data() + n - kWord, sizeof rest);
      rest >>= 8 * (kHeadSize - n);  // n is above 8: a shift below 64
    } else {
      rest = core::wordOfFew(text.substr(kWord));
    }
    putHead({first, rest});
  }
  size_ = static_cast<std::uint8_t>(n);
}

// A word at a time: a length that is no whole number of words ends with a
// word that overlaps the one before it, which only writes again what that
// one wrote. Nothing is read or written beyond the name.
inline std::string_view upperCasedInto(std::string_view text, std::span<char> out) {
  using names_detail::upperCaseWord;
  const std::string_view cut = firstChars(text, out.size());
  const std::size_t n = cut.size();
  const char* from = cut.data();
  char* to = out.data();
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 <= n; at += 8) upperCaseWord<std::uint64_t>(from + at, to + at);
    if (n % 8 != 0) upperCaseWord<std::uint64_t>(from + n - 8, to + n - 8);
  } else if (n >= 4) {
    upperCaseWord<std::uint32_t>(from, to);
    upperCaseWord<std::uint32_t>(from + n - 4, to + n - 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = platform::upperAscii(from[i]);
  }
  return {to, n};
}

}  // namespace qn::tables
