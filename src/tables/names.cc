#include "tables/names.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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
  // The string gets its final length first, because upperCasedInto writes no further than the
  // buffer it is given.
  core::String out(firstChars(text, count).size(), '\0');
  upperCasedInto(text, out);
  return out;
}

core::String& TextBlock::text() {
  if (!text_) text_.reset(::new (core::allocate(sizeof(core::String))) core::String());
  return *text_;
}

void TextBlock::Release::operator()(core::String* text) const noexcept {
  std::destroy_at(text);
  core::release(text);
}

// The slots reach to the field's own; the room before a later long name
// is made when it comes.
void LongFieldNames::keep(std::size_t index, std::string_view text) {
  core::String& chars = chars_.text();
  const std::size_t end = (index + 1) * kFieldNameLength;
  if (chars.size() < end) chars.resize(end);
  upperCasedInto(text, std::span<char>(chars.data() + index * kFieldNameLength, kFieldNameLength));
}

namespace {

// From the end back to where the file part begins, noting the last "." on
// the way; most characters are neither, which one test tells.
SplitPoints splitPointsByChar(std::string_view name) {
  const std::size_t n = name.size();
  std::size_t fileStart = n;
  std::size_t dot = n;
  for (; fileStart != 0; --fileStart) {
    const std::uint8_t kind = kindOf(name[fileStart - 1]);
    if (kind == kOtherChar) continue;
    if (kind == kSeparator) break;
    if (dot == n) dot = fileStart - 1;
  }
  return {fileStart, dot};
}

// The same for a name of four to eight characters, as a table's name mostly
// is, read as one word on a little-endian machine, where the name's
// character i is the word's byte i, and 0x00 after them: each kind of
// character is found in all eight bytes at once, and the last of them is the
// highest byte found. The 0x00 bytes after the name are none of them. The
// word is put together from the name's first four and last four characters,
// which overlap in a name shorter than eight, so that nothing past the name
// is read.
SplitPoints splitPointsOfWord(std::string_view name) {
  const std::size_t n = name.size();
  std::uint32_t head;
  std::uint32_t tail;
  std::memcpy(&head, name.data(), sizeof head);
  std::memcpy(&tail, name.data() + n - sizeof tail, sizeof tail);
  const std::uint64_t word = head | std::uint64_t{tail} << (8 * (n - sizeof tail));
  // The bytes of the word that are `c` with their high bit set, every other
  // byte 0x00. Where the compiler has vectors of bytes (GCC and Clang), the
  // eight are compared at once, which sets such a byte whole.
  auto bytesOf = [word](char c) -> std::uint64_t {
#if defined(__GNUC__)
    using Words = std::uint64_t __attribute__((vector_size(16)));
    using Bytes = unsigned char __attribute__((vector_size(16)));
    const Words in = {word, 0};
    const auto same = reinterpret_cast<Bytes>(in) == static_cast<unsigned char>(c);
    return reinterpret_cast<Words>(same)[0];
#else
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const std::uint64_t diff = word ^ (0x0101010101010101u * static_cast<unsigned char>(c));
    return ~(((diff & kLow7) + kLow7) | diff | kLow7);
#endif
  };
  // The offset of the highest byte whose high bit `bits` holds.
  auto lastOf = [](std::uint64_t bits) {
    return static_cast<std::size_t>(63 - std::countl_zero(bits)) / 8;
  };
  const std::uint64_t separators = bytesOf('\\') | bytesOf('/') | bytesOf(':');
  const std::size_t fileStart = separators == 0 ? 0 : lastOf(separators) + 1;
  // The dots of the file part: the bytes from fileStart on (none when the
  // name ends in a separator, which leaves no byte of the word to it).
  const std::uint64_t part = fileStart == 8 ? 0 : ~std::uint64_t{0} << (8 * fileStart);
  const std::uint64_t dots = bytesOf('.') & part;
  return {fileStart, dots == 0 ? name.size() : lastOf(dots)};
}

}  // namespace

SplitPoints splitPointsOf(std::string_view name) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::size_t n = name.size();
    return n >= 4 && n <= 8 ? splitPointsOfWord(name) : splitPointsByChar(name);
  } else {
    return splitPointsByChar(name);
  }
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
  // Where char is signed, "\xE4" would compare as negative and be refused; as unsigned it is 228,
  // above "N" at 78.
  auto c = static_cast<unsigned char>(platform::upperAscii(alias[0]));
  return c < static_cast<unsigned char>('N') && c != static_cast<unsigned char>('L');
}

}  // namespace qn::tables
