#include "tables/names.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/ascii.h"

namespace qn::tables {
namespace {

TEST(NamesTest, FileNamesSplitAtTheLastSeparatorAndTheLastDot) {
  const struct {
    const char* name;
    const char* path;
    const char* base;
    const char* extension;
    bool hasExtension;
  } cases[] = {
      {"A7.dbf", "", "A7", ".dbf", true},
      {"A7", "", "A7", "", false},
      {"data\\A1", "data\\", "A1", "", false},
      {"c:x.y.z", "c:", "x.y", ".z", true},
      {"dir.d/file", "dir.d/", "file", "", false},
      {".dat", "", ".dat", "", false},
      {"A1.", "", "A1", ".", true},
      {"..", "", ".", ".", true},
      {"data/", "data/", "", "", false},
      {"", "", "", "", false},
  };
  for (const auto& c : cases) {
    // The parts are views into the literal behind c.name, so they stay valid for the comparisons
    // below.
    NameParts parts = splitFileName(c.name);
    EXPECT_EQ(parts.path, c.path) << c.name;
    EXPECT_EQ(parts.base, c.base) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
    EXPECT_EQ(parts.hasExtension, c.hasExtension) << c.name;
  }
}

// Every place of a separator and of one or two dots in names up to 16
// characters, split as the rule says: the path up to the last separator,
// the extension from the last dot after it unless that dot opens the file
// part. The filler holds 8-bit characters that differ from "." and "/" in
// their high bit only.
TEST(NamesTest, SplitAgreesWithTheRuleAtEveryPlace) {
  auto expected = [](const std::string& name) {
    const std::size_t separator = name.find_last_of("\\/:");
    const std::size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > fileStart;
    const std::size_t baseEnd = hasExtension ? dot : name.size();
    return std::make_tuple(name.substr(0, fileStart), name.substr(fileStart, baseEnd - fileStart),
                           hasExtension ? name.substr(dot) : std::string(), hasExtension);
  };
  const std::string filler =
      "ab\xAE\xAF"
      "cdefghijklmn";
  for (std::size_t length = 0; length <= filler.size(); ++length) {
    for (const char separator : std::string("\\/:x")) {
      for (std::size_t at = 0; at <= length; ++at) {
        for (std::size_t dot = 0; dot <= length; ++dot) {
          for (std::size_t dot2 = dot; dot2 <= length; ++dot2) {
            std::string name = filler.substr(0, length);
            if (at < length) name[at] = separator;
            if (dot < length) name[dot] = '.';
            if (dot2 < length) name[dot2] = '.';
            const NameParts parts = splitFileName(name);
            EXPECT_EQ(std::make_tuple(std::string(parts.path), std::string(parts.base),
                                      std::string(parts.extension), parts.hasExtension),
                      expected(name))
                << name;
          }
        }
      }
    }
  }
}

TEST(NamesTest, DefaultExtensionFitsIn255Characters) {
  FileNameBuffer buffer;
  EXPECT_EQ(withDefaultExtension("A7", false, ".dbf", buffer), "A7.dbf");
  EXPECT_EQ(withDefaultExtension("A7.old", true, ".dbf", buffer), "A7.old");
  std::string cut(253, 'x');
  cut.append(".d");
  EXPECT_EQ(std::string(withDefaultExtension(std::string(253, 'x'), false, ".dbf", buffer)), cut);
  EXPECT_EQ(std::string(withDefaultExtension(std::string(300, 'x'), false, ".dbf", buffer)),
            std::string(255, 'x'));
}

TEST(NamesTest, OneCharacterAliasesBeforeNOtherThanLAreRefused) {
  // "@" has the code just below "A", so it marks the upper edge of the refused punctuation.
  for (const char* refused : {"A", "b", "K", "M", "m", "0", "9", " ", "!", "@", "\x01"})
    EXPECT_TRUE(isRefusedAlias(refused)) << refused;
  // "AB" and the empty text pass because the rule looks at one-character aliases only.
  for (const char* accepted : {"L", "l", "N", "n", "Z", "x", "[", "_", "\xE4", "AB", ""})
    EXPECT_FALSE(isRefusedAlias(accepted)) << accepted;
}

TEST(NamesTest, UpperCasingTouchesAsciiLettersOnly) {
  EXPECT_EQ(upperCased("abc\xE4z1_", 63), "ABC\xE4Z1_");
  EXPECT_EQ(upperCased("abcdef", 3), "ABC");
}

TEST(NamesTest, NamesOfEveryLengthAreUpperCasedAndCut) {
  // Letters of both cases, their neighbours and 8-bit characters, over every
  // length up to past the 63 of a field's name.
  const std::string pool = "aAzZ`{@[q\xE1\xC1m_9";
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string in;
    for (std::size_t i = 0; i < length; ++i) in += pool[(i * 7 + length) % pool.size()];
    std::string expected;
    for (char c : in.substr(0, kFieldNameLength)) expected += platform::upperAscii(c);
    EXPECT_EQ(std::string(upperCased(in, kFieldNameLength)), expected) << in;
    FieldName name;
    name.assignUpperCased("a longer name that was there before it");
    name.assignUpperCased(in);
    EXPECT_EQ(name.size(), expected.size()) << in;
    EXPECT_EQ(std::string(name.inPlaceChars()), expected.substr(0, FieldName::kHeadSize)) << in;
    // The head holds the name and 0x00 after it, what a longer name left
    // there before included.
    const auto head = name.head();
    for (std::size_t i = expected.size(); i < head.size(); ++i) EXPECT_EQ(head[i], 0) << in;
    // A name longer than the head is kept whole beside it, at its field's
    // place, after a slot left unused.
    LongFieldNames longNames;
    longNames.keep(3, std::string(70, 'x'));
    longNames.keep(1, in);
    if (!name.inPlace()) {
      EXPECT_EQ(std::string(longNames.name(1, name.size())), expected) << in;
    }
    EXPECT_EQ(std::string(longNames.name(3, kFieldNameLength)), std::string(63, 'X')) << in;
  }
}

}  // namespace
}  // namespace qn::tables
