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

// N and C, the letters of most fields, are told apart by their lower-case
// form alone, which a character takes with the case bit set: no character
// other than the letter's two cases has the same form.
bool fieldFromDefinition(const core::List& items, FieldSpec& field) {
  field.name = items[0].asText();
  field.length = definitionNumber(items[2]);
  field.decimals = definitionNumber(items[3]);
  const std::string_view type = items[1].asText();
  const char folded = type.empty() ? '\0' : static_cast<char>(type.front() | ('a' - 'A'));
  field.type = folded == 'n' ? 'N' : folded == 'c' ? 'C' : typeLetter(type);
  return storedFieldInto(field);
}

std::optional<FieldSpec> fieldFromDescriptor(
    std::span<const std::uint8_t, kDescriptorSize> descriptor) {
  return storedField(descriptorName(descriptor), static_cast<char>(descriptor[kDescriptorType]),
                     descriptor[kDescriptorLength], descriptor[kDescriptorDecimals]);
}

}  // namespace qn::tables
