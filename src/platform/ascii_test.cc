#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

// Every byte value at every place of a word, among neighbours that are
// letters of either case, their neighbours and 8-bit characters.
template <class Word>
void expectWordLikeEachByte(Word around) {
  constexpr int kBytes = sizeof(Word);
  for (int place = 0; place < kBytes; ++place) {
    for (unsigned b = 0; b < 256; ++b) {
      const int shift = 8 * place;
      const Word word =
          static_cast<Word>((around & ~(Word{0xFF} << shift)) | (static_cast<Word>(b) << shift));
      const Word upper = upperAsciiWord(word);
      for (int i = 0; i < kBytes; ++i) {
        const auto in = static_cast<char>((word >> (8 * i)) & 0xFF);
        const auto out = static_cast<char>((upper >> (8 * i)) & 0xFF);
        ASSERT_EQ(out, upperAscii(in)) << "byte " << b << " at " << place;
      }
    }
  }
}

TEST(AsciiTest, AWordChangesEachByteAsUpperAsciiDoes) {
  expectWordLikeEachByte<std::uint64_t>(0x7A615A417B60E1C1u);
  expectWordLikeEachByte<std::uint32_t>(0x7B61E17Au);
}

// Each byte value at each of the sixteen places of a pair, which changes
// as the word way changes each of its two words.
TEST(AsciiTest, APairChangesEachByteAsAWordDoes) {
  const std::uint64_t around = 0x7A615A417B60E1C1u;
  const std::uint64_t other = 0x617A7B605A41C1E1u;
  for (int place = 0; place < 16; ++place) {
    for (std::uint64_t b = 0; b < 256; ++b) {
      const int shift = 8 * (place % 8);
      const std::uint64_t word = (around & ~(std::uint64_t{0xFF} << shift)) | (b << shift);
      const WordPair in = place < 8 ? WordPair{word, other} : WordPair{other, word};
      const WordPair out = upperAsciiPair(in);
      ASSERT_EQ(out.first, upperAsciiWord(in.first)) << "byte " << b << " at " << place;
      ASSERT_EQ(out.second, upperAsciiWord(in.second)) << "byte " << b << " at " << place;
    }
  }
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

// A text said to have no blank ends is one that trimming leaves as it is;
// 8-bit characters lie above the space, control characters below it.
TEST(AsciiTest, NoBlankEndsOnlyWhereTrimmingChangesNothing) {
  const struct {
    const char* text;
    bool noBlankEnds;
  } cases[] = {{"A", true},    {"A B", true},  {"\xA0", true}, {"\xE1x\xFF", true},
               {"", false},    {" A", false},  {"A ", false},  {"\tA", false},
               {"A\n", false}, {"\rA", false}, {"\vA", false}, {" ", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(hasNoBlankEnds(c.text), c.noBlankEnds) << c.text;
    if (c.noBlankEnds) {
      EXPECT_EQ(trimBlanks(c.text), c.text) << c.text;
    }
  }
}

TEST(AsciiTest, LongRunsOfLeadingBlanksAreTrimmed) {
  // Leading spaces are passed eight at a time: runs around and across that
  // width, ending in a character or in other blanks, or in nothing.
  for (std::size_t spaces = 0; spaces <= 20; ++spaces) {
    const std::string run(spaces, ' ');
    EXPECT_EQ(trimBlanks(run + "1"), "1") << spaces;
    EXPECT_EQ(trimBlanks(run + "12345678 9 "), "12345678 9") << spaces;
    EXPECT_EQ(trimBlanks(run + "\t\n x"), "x") << spaces;
    EXPECT_EQ(trimBlanks(run), "") << spaces;
    EXPECT_EQ(trimBlanks(run + "\xA0"), "\xA0") << spaces;  // no blank, though it looks like one
  }
}

}  // namespace
}  // namespace qn::platform
