// ASCII letter case, the only case the runtime knows: a to z and A to Z.
// Every other byte, the 8-bit characters of the ANSI code page included,
// stays as it is and matches only itself. And the runtime's blanks: space,
// tab, carriage return and line feed. Written here, in the lowest layer, so
// that the platform's own reading of settings and every layer above use the
// one rule.
#pragma once

#include <cstddef>
#include <string_view>

namespace qn::platform {

// `c` with a to z made A to Z.
constexpr char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

// Whether `c` is a blank: space, tab, carriage return or line feed.
constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// `text` without its leading and trailing blanks.
constexpr std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace qn::platform
