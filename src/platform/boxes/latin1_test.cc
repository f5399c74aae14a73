#include "platform/boxes/latin1.h"

#include <gtest/gtest.h>

#include <string>

namespace qn::platform {
namespace {

TEST(Latin1Test, EachByteBecomesItsCharacterInUtf8) {
  struct Case {
    unsigned char byte;
    std::string utf8;
  };
  // ASCII as it stands; the C1 controls, the no-break space and the last
  // letters as two bytes each.
  const Case cases[] = {{'A', "A"},         {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},
                        {0x80, "\xC2\x80"}, {0x9F, "\xC2\x9F"},           {0xA0, "\xC2\xA0"},
                        {0xBF, "\xC2\xBF"}, {0xC0, "\xC3\x80"},           {0xE9, "\xC3\xA9"},
                        {0xFF, "\xC3\xBF"}};
  for (const Case& c : cases) {
    std::string out = "x";
    appendLatin1AsUtf8(out, c.byte);
    EXPECT_EQ(out, "x" + c.utf8) << static_cast<int>(c.byte);
  }
}

}  // namespace
}  // namespace qn::platform
