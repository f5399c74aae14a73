#include "tables/names.h"

#include <cstdint>
#include <cstring>

#include "platform/ascii.h"

namespace qn::tables {
namespace {

bool isPathSeparator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// The `Word`-sized piece of `from` upper-cased into `to`.
template <class Word>
void upperCaseWord(const char* from, char* to) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  word = platform::upperAsciiWord(word);
  std::memcpy(to, &word, sizeof word);
}

}  // namespace

// A word at a time: a length that is no whole number of words ends with a
// word that overlaps the one before it, which only writes again what that
// one wrote. Nothing is read or written beyond the name.
std::string_view upperCasedInto(std::string_view text, std::span<char> out) {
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

core::String upperCased(std::string_view text, std::size_t count) {
  core::String out(firstChars(text, count).size(), '\0');
  upperCasedInto(text, out);
  return out;
}

void FieldName::assignUpperCased(std::string_view text) {
  size_ = static_cast<std::uint8_t>(upperCasedInto(text, chars_).size());
}

NameParts splitFileName(std::string_view name) {
  // One walk from the end finds the last "." of the file part, then where
  // the file part begins.
  const char* const begin = name.data();
  const char* fileStart = begin + name.size();
  const char* dot = nullptr;
  while (fileStart != begin && !isPathSeparator(fileStart[-1])) {
    --fileStart;
    if (dot == nullptr && *fileStart == '.') dot = fileStart;
  }
  const char* const end = begin + name.size();
  NameParts parts;
  parts.path = std::string_view(begin, static_cast<std::size_t>(fileStart - begin));
  if (dot != nullptr && dot != fileStart) {
    parts.base = std::string_view(fileStart, static_cast<std::size_t>(dot - fileStart));
    parts.extension = std::string_view(dot, static_cast<std::size_t>(end - dot));
    parts.hasExtension = true;
  } else {
    parts.base = std::string_view(fileStart, static_cast<std::size_t>(end - fileStart));
  }
  return parts;
}

core::String withDefaultExtension(std::string_view name, bool hasExtension,
                                  std::string_view extension) {
  core::String out = core::toString(firstChars(name, kFileNameLength));
  if (!hasExtension) out.append(firstChars(extension, kFileNameLength - out.size()));
  return out;
}

bool isRefusedAlias(std::string_view alias) {
  if (alias.size() != 1) return false;
  auto c = static_cast<unsigned char>(platform::upperAscii(alias[0]));
  return c < static_cast<unsigned char>('N') && c != static_cast<unsigned char>('L');
}

}  // namespace qn::tables
