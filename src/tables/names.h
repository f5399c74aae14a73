// The rules for the names the table commands handle: driver names, aliases,
// field names and the parts of a file name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/allocator.h"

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

// The first `count` characters of `text` (all of it when shorter).
inline std::string_view firstChars(std::string_view text, std::size_t count) {
  return text.substr(0, count);
}

// `text` cut to the size of `out`, with a to z made A to Z (every other
// character stays as it is), written into `out`: the part of `out` written.
std::string_view upperCasedInto(std::string_view text, std::span<char> out);

// `text` cut to `count` characters, with a to z made A to Z; every other
// character stays as it is.
core::String upperCased(std::string_view text, std::size_t count);

// A field's name, held in the field itself (no memory of its own): at most
// 63 characters.
class FieldName {
 public:
  FieldName() = default;
  // Becomes the first 63 characters of `text`, with a to z made A to Z.
  void assignUpperCased(std::string_view text);

  std::string_view view() const { return {chars_.data(), size_}; }
  operator std::string_view() const { return view(); }
  friend bool operator==(const FieldName& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, kFieldNameLength> chars_{};
  std::uint8_t size_ = 0;
};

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
NameParts splitFileName(std::string_view name);

// `name` cut to 255 characters, then, when `hasExtension` is false,
// `extension` appended as far as the 255 characters allow.
core::String withDefaultExtension(std::string_view name, bool hasExtension,
                                  std::string_view extension);

// True for a given one-character alias that the commands refuse: its
// upper-case form comes before "N" and is not "L" (A to K, M, the digits and
// every character whose code is below that of "A"). Characters compare as
// unsigned bytes.
bool isRefusedAlias(std::string_view alias);

}  // namespace qn::tables
