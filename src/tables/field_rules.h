// The rules that turn a field definition into a stored field, and a stored
// field descriptor back into a field.
//
//   letter  kind       stored length                  stored decimals
//   C       character  L + 256 * D, kept to 16 bits    0
//   D       date       8                              0
//   L       logical    1                              0
//   M       memo       10 (the table gets a memo)     0
//   N       numeric    L, at most 20                  D
//
// So a character field longer than 255 bytes may be given as its full
// length with decimals 0, or as length mod 256 with decimals length / 256.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/value.h"
#include "tables/table_format.h"

namespace qn::tables {

// A field as a driver's addField takes it.
struct FieldSpec {
  std::string_view name;
  char type = 0;
  std::uint16_t length = 0;
  std::uint16_t decimals = 0;
};

// A length or decimals number of a field definition: a whole number (a
// fraction is cut off), a negative one counts as 0, only the low 16 bits are
// kept.
inline std::uint16_t definitionNumber(const core::Value& number) {
  const std::int64_t n = number.asInteger();
  if (n < 0) return 0;
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(n) & 0xFFFF);
}

// The type letter of a type text: its first character upper-cased (ASCII
// letters only); 0 for an empty text.
char typeLetter(std::string_view typeText);

// The stored field for a letter and the definition's length and decimals;
// nothing for a letter other than C, D, L, M, N and for an N wider than 20.
std::optional<FieldSpec> storedField(std::string_view name, char letter, std::uint16_t length,
                                     std::uint16_t decimals);

// The stored field of `field` as a definition gives it (its type letter,
// length and decimals), in place: as storedField makes it; false where
// storedField makes nothing.
bool storedFieldInto(FieldSpec& field);

// The stored field of a checked definition, a list of at least four items
// (name text, type text, length number, decimals number), into `field`:
// storedField with the definition's name, type letter, length and
// decimals; false where it makes nothing. The name points into the
// definition. Kept beside its callers, which make a field of every
// definition with it.
//
// N and C, the letters of most fields, are told apart by their lower-case
// form alone, which a character takes with the case bit set: no character
// other than the letter's two cases has the same form.
inline bool fieldFromDefinition(const core::List& items, FieldSpec& field) {
  field.name = items[0].asText();
  field.length = definitionNumber(items[2]);
  field.decimals = definitionNumber(items[3]);
  const std::string_view type = items[1].asText();
  const char folded = type.empty() ? '\0' : static_cast<char>(type.front() | ('a' - 'A'));
  field.type = folded == 'n' ? 'N' : folded == 'c' ? 'C' : typeLetter(type);
  return storedFieldInto(field);
}

// The field a descriptor read from a file stands for, its type byte taken
// as it is: C reads bytes 16 and 17 as one 16-bit length, D, L and M have
// their fixed lengths whatever the file says, N must be at most 20 wide.
// Nothing for any other type. The name points into `descriptor`.
std::optional<FieldSpec> fieldFromDescriptor(
    std::span<const std::uint8_t, kDescriptorSize> descriptor);

}  // namespace qn::tables
