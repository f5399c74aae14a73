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

char typeLetter(std::string_view typeText) {
  if (typeText.empty()) return 0;
  return platform::upperAscii(typeText.front());
}

// N and C first, the letters of most fields.
std::optional<FieldSpec> storedField(std::string_view name, char letter, std::uint16_t length,
                                     std::uint16_t decimals) {
  FieldSpec field{name, letter, length, decimals};
  return storedFieldInto(field) ? std::optional<FieldSpec>(field) : std::nullopt;
}

bool storedFieldInto(FieldSpec& field) {
  if (field.type == 'N') return field.length <= kMaxNumericWidth;
  if (field.type == 'C') {
    field.length = static_cast<std::uint16_t>((field.length + 256u * field.decimals) & 0xFFFF);
    field.decimals = 0;
    return true;
  }
  field.length = fixedLength(field.type);
  field.decimals = 0;
  return field.length != 0;
}

std::optional<FieldSpec> fieldFromDescriptor(
    std::span<const std::uint8_t, kDescriptorSize> descriptor) {
  return storedField(descriptorName(descriptor), static_cast<char>(descriptor[kDescriptorType]),
                     descriptor[kDescriptorLength], descriptor[kDescriptorDecimals]);
}

}  // namespace qn::tables
