#include "platform/boxes/unshown_box.h"

#include <gtest/gtest.h>

#include <string>

namespace qn::platform {
namespace {

TEST(UnshownBox, OneLineAfterTheTitleOrEachLineIndentedUnderIt) {
  struct Case {
    std::string title;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"Information", "1", "Information: 1\r\n"},
      {"Information", "47\r", "Information: 47\r\n"},
      {"Information", "", "Information:\r\n"},
      {"", "1", "1\r\n"},
      // The stop box: its lines are separated by CR, and it ends with one.
      {"Corvel for Quillon Error",
       "Error: Open error\rOperation: \rError log could not be saved to qnerror.log file\r\r"
       "Called from DBUSEAREA(0)\rCalled from MAIN(27)\r",
       "Corvel for Quillon Error:\r\n"
       "  Error: Open error\r\n"
       "  Operation: \r\n"
       "  Error log could not be saved to qnerror.log file\r\n"
       "\r\n"
       "  Called from DBUSEAREA(0)\r\n"
       "  Called from MAIN(27)\r\n"},
      {"T", "a\r\nb\nc", "T:\r\n  a\r\n  b\r\n  c\r\n"},
      {"", "a\rb", "  a\r\n  b\r\n"},
      // No byte can send commands to a terminal; Latin-1 letters in UTF-8.
      {"Two\rlines", "\x1b[2J\t\x7f\x9b\xe9\xff", "Two lines: ?[2J ??\xC3\xA9\xC3\xBF\r\n"},
      {"T", std::string("a\0b", 3), "T: a?b\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(unshownBoxText(c.title, c.text), c.written) << c.text;
}

}  // namespace
}  // namespace qn::platform
