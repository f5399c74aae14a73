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

std::optional<FieldSpec> storedField(std::string_view name, char letter, std::uint16_t length,
                                     std::uint16_t decimals) {
  FieldSpec field{name, letter, fixedLength(letter), 0};
  if (letter == 'C') {
    field.length = static_cast<std::uint16_t>((length + 256u * decimals) & 0xFFFF);
  } else if (letter == 'N') {
    if (length > kMaxNumericWidth) return std::nullopt;
    field.length = length;
    field.decimals = decimals;
  } else if (field.length == 0) {
    return std::nullopt;
  }
  return field;
}

std::optional<FieldSpec> fieldFromDescriptor(const FieldDescriptor& descriptor) {
  const auto letter = static_cast<char>(descriptor.type);
  FieldSpec field{descriptorName(descriptor), letter, fixedLength(letter), 0};
  if (letter == 'C') {
    field.length = static_cast<std::uint16_t>(descriptor.length | (descriptor.decimals << 8));
  } else if (letter == 'N') {
    if (descriptor.length > kMaxNumericWidth) return std::nullopt;
    field.length = descriptor.length;
    field.decimals = descriptor.decimals;
  } else if (field.length == 0) {
    return std::nullopt;
  }
  return field;
}

}  // namespace qn::tables
