#include "tables/names.h"

#include "platform/ascii.h"

namespace qn::tables {
namespace {

bool isPathSeparator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

}  // namespace

core::String upperCased(std::string_view text, std::size_t count) {
  core::String out(firstChars(text, count).size(), '\0');
  upperCasedInto(text, out);
  return out;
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
