#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qn::platform {
namespace {

TEST(AsciiTest, OnlyTheLettersAToZChangeCase) {
  struct Case {
    char in;
    char out;
  };
  // The neighbours of both letter ranges, and 8-bit characters whose low
  // seven bits would be a letter, stay as they are.
  const Case cases[] = {{'a', 'A'}, {'m', 'M'},   {'z', 'Z'},       {'A', 'A'},      {'Z', 'Z'},
                        {'`', '`'}, {'{', '{'},   {'@', '@'},       {'[', '['},      {'5', '5'},
                        {'_', '_'}, {'\0', '\0'}, {'\xE1', '\xE1'}, {'\xC1', '\xC1'}};
  for (const Case& c : cases) EXPECT_EQ(upperAscii(c.in), c.out) << static_cast<int>(c.in);
  static_assert(upperAscii('q') == 'Q');
}

TEST(AsciiTest, ComparisonsIgnoreTheCaseOfLettersOnly) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
    bool prefix;  // whether a starts with b
  };
  const Case cases[] = {
      {"qn_tr_debug", "QN_TR_DEBUG", true, true},
      {"Info:1", "INFO", false, true},
      {"INF", "INFO", false, false},
      {"", "", true, true},
      {"x", "", false, true},
      {"", "x", false, false},
      {"a@", "A`", false, false},      // '@' and '`' differ by the case bit only
      {"\xE1", "\xC1", false, false},  // and so do these two 8-bit characters
      {"BUILDX", "build", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    EXPECT_EQ(startsWithIgnoringCase(c.a, c.b), c.prefix) << c.a << " / " << c.b;
  }
}

TEST(AsciiTest, BlanksAreTrimmedAtBothEndsOnly) {
  EXPECT_EQ(trimBlanks(" \t\r\nA B\n "), "A B");
  EXPECT_EQ(trimBlanks(" \t "), "");
  EXPECT_EQ(trimBlanks("\vA\f"), "\vA\f");  // other control characters are no blanks
}

}  // namespace
}  // namespace qn::platform
