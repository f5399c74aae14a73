#include "tables/names.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>

#include "core/copy_few.h"
#include "platform/ascii.h"

namespace qn::tables {
namespace {

// What splitting a file name looks for: its separators "\\", "/" and ":",
// and the "." of an extension. One look-up tells a character apart.
enum CharKind : std::uint8_t { kOtherChar, kSeparator, kDot };
constexpr std::array<std::uint8_t, 256> kCharKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  kinds['\\'] = kinds['/'] = kinds[':'] = kSeparator;
  kinds['.'] = kDot;
  return kinds;
}();

std::uint8_t kindOf(char c) {
  return kCharKinds[static_cast<unsigned char>(c)];
}

}  // namespace

core::String upperCased(std::string_view text, std::size_t count) {
  core::String out(firstChars(text, count).size(), '\0');
  upperCasedInto(text, out);
  return out;
}

// The slots reach to the field's own; the room before a later long name
// is made when it comes.
void LongFieldNames::keep(std::size_t index, std::string_view text) {
  if (!chars_) chars_.reset(::new (core::allocate(sizeof(core::String))) core::String());
  const std::size_t end = (index + 1) * kFieldNameLength;
  if (chars_->size() < end) chars_->resize(end);
  upperCasedInto(text,
                 std::span<char>(chars_->data() + index * kFieldNameLength, kFieldNameLength));
}

void LongFieldNames::Release::operator()(core::String* chars) const noexcept {
  std::destroy_at(chars);
  core::release(chars);
}

NameParts splitFileName(std::string_view name) {
  // From the end back to where the file part begins, noting the last "."
  // on the way; most characters are neither, which one test tells.
  const char* const begin = name.data();
  const char* fileStart = begin + name.size();
  const char* dot = nullptr;
  for (; fileStart != begin; --fileStart) {
    const std::uint8_t kind = kindOf(fileStart[-1]);
    if (kind == kOtherChar) continue;
    if (kind == kSeparator) break;
    if (dot == nullptr) dot = fileStart - 1;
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

std::string_view withDefaultExtension(std::string_view name, bool hasExtension,
                                      std::string_view extension, FileNameBuffer& buffer) {
  if (hasExtension)
    return name.size() <= kFileNameLength ? name : firstChars(name, kFileNameLength);
  std::size_t size = 0;
  // A short piece, as a table's name and extension are, is copied in place.
  auto add = [&](std::string_view piece) {
    core::copyText(piece, buffer.data() + size);
    size += piece.size();
  };
  add(firstChars(name, kFileNameLength));
  add(firstChars(extension, kFileNameLength - size));
  return {buffer.data(), size};
}

bool isRefusedAlias(std::string_view alias) {
  if (alias.size() != 1) return false;
  auto c = static_cast<unsigned char>(platform::upperAscii(alias[0]));
  return c < static_cast<unsigned char>('N') && c != static_cast<unsigned char>('L');
}

}  // namespace qn::tables
