#include "tables/alias_registry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace qn::tables {
namespace {

TEST(AliasRegistryTest, NamesThatDifferInLetterCaseOrBeyond63CharactersShareOneEntry) {
  AliasRegistry aliases;
  const std::string long63(63, 'q');
  const struct {
    std::string first;
    std::string second;
    const char* stored;
  } cases[] = {
      {"a1", "A1", "A1"},
      {"Sales", "SALES", "SALES"},
      {"x\xE4", "X\xE4", "X\xE4"},
      {"abcdefgh", "ABCDEFGH", "ABCDEFGH"},
      {"Longer_Alias9", "LONGER_alias9", "LONGER_ALIAS9"},
      {long63 + "a", long63 + "b", nullptr},
  };
  for (const auto& c : cases) {
    const std::size_t index = aliases.lookUp(c.first);
    EXPECT_EQ(aliases.lookUp(c.second), index) << c.first;
    EXPECT_EQ(aliases.find(c.second), index) << c.first;
    const std::string stored = c.stored ? c.stored : std::string(63, 'Q');
    EXPECT_EQ(aliases.nameOf(index), stored) << c.first;
    EXPECT_EQ(aliases.entry(index).area, 0) << c.first;
  }
  EXPECT_EQ(aliases.size(), 6u);
  // Only ASCII letters fold: the 8-bit characters match only themselves.
  EXPECT_FALSE(aliases.find("X\xC4"));
  // Names that differ only in their length or in one character past the
  // first eight are different names.
  EXPECT_FALSE(aliases.find("ABCDEFG"));
  EXPECT_FALSE(aliases.find(std::string_view("ABCDEFGH\0", 9)));
  EXPECT_FALSE(aliases.find("Longer_Alias8"));
  EXPECT_NE(aliases.lookUp("Longer_Alias8"), aliases.lookUp("Longer_Alias9"));
  // A short name is compared as a word with 0x00 after its characters: a
  // 0x00 of its own still makes another name.
  EXPECT_NE(aliases.lookUp(std::string_view("A1\0", 3)), aliases.lookUp("A1"));
}

// Thousands of entries, short and long names by turns, made through every
// growth of the table and of the store of long names: each is found again at
// the index it was given under the name it was made with, bindings stay with
// their entries, and a name never made is not found and makes nothing.
TEST(AliasRegistryTest, EveryEntryIsFoundAgainAfterTheTableGrows) {
  AliasRegistry aliases;
  auto nameOf = [](int i) { return (i % 2 == 0 ? "a" : "table_alias_") + std::to_string(i); };
  std::vector<std::size_t> indexes;
  for (int i = 0; i < 5000; ++i) {
    indexes.push_back(aliases.lookUp(nameOf(i)));
    EXPECT_EQ(indexes.back(), static_cast<std::size_t>(i));
    aliases.entry(indexes.back()).area = static_cast<std::uint16_t>(i % 60000 + 1);
  }
  for (int i = 0; i < 5000; ++i) {
    std::string name = nameOf(i);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(aliases.find(name), indexes[i]) << name;
    EXPECT_EQ(aliases.lookUp(name), indexes[i]) << name;
    EXPECT_EQ(aliases.nameOf(indexes[i]), name);
    EXPECT_EQ(aliases.entry(indexes[i]).area, i % 60000 + 1) << name;
  }
  EXPECT_FALSE(aliases.find("A5000"));
  EXPECT_FALSE(aliases.find(""));
  EXPECT_EQ(aliases.size(), 5000u);
  aliases.clear();
  EXPECT_EQ(aliases.size(), 0u);
  EXPECT_FALSE(aliases.find("A1"));
  EXPECT_EQ(aliases.lookUp("A1"), 0u);
}

}  // namespace
}  // namespace qn::tables
