#include "tables/field_rules.h"

#include "platform/ascii.h"

namespace qn::tables {
namespace {

// The stored length of the types whose length is fixed (D, L, M); 0 for the
// others.
std::uint16_t fixedLength(char letter) {
  switch (letter) {
    case 'D':
      return 8;
    case 'L':
      return 1;
    case 'M':
      return 10;
    default:
      return 0;
  }
}

}  // namespace

std::uint16_t definitionNumber(const core::Value& number) {
  const std::int64_t n = number.asInteger();
  if (n < 0) return 0;
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(n) & 0xFFFF);
}

char typeLetter(std::string_view typeText) {
  if (typeText.empty()) return 0;
  return platform::upperAscii(typeText.front());
}

// N and C first, the letters of most fields.
std::optional<FieldSpec> storedField(std::string_view name, char letter, std::uint16_t length,
                                     std::uint16_t decimals) {
  if (letter == 'N') {
    if (length > kMaxNumericWidth) return std::nullopt;
    return FieldSpec{name, letter, length, decimals};
  }
  if (letter == 'C')
    return FieldSpec{name, letter, static_cast<std::uint16_t>((length + 256u * decimals) & 0xFFFF),
                     0};
  const std::uint16_t fixed = fixedLength(letter);
  if (fixed == 0) return std::nullopt;
  return FieldSpec{name, letter, fixed, 0};
}

std::optional<FieldSpec> fieldFromDefinition(const core::List& items) {
  return storedField(items[0].asText(), typeLetter(items[1].asText()), definitionNumber(items[2]),
                     definitionNumber(items[3]));
}

std::optional<FieldSpec> fieldFromDescriptor(
    std::span<const std::uint8_t, kDescriptorSize> descriptor) {
  return storedField(descriptorName(descriptor), static_cast<char>(descriptor[kDescriptorType]),
                     descriptor[kDescriptorLength], descriptor[kDescriptorDecimals]);
}

}  // namespace qn::tables
