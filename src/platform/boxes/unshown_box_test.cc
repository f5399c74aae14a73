#include "platform/boxes/unshown_box.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qn::platform {
namespace {

// `text` with each LF made the system's line end.
std::string withSystemLineEnds(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += kMessageLineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

TEST(UnshownBox, OneLineAfterTheTitleOrEachLineIndentedUnderIt) {
  struct Case {
    std::string title;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"Information", "1", "Information: 1\n"},
      {"Information", "47\r", "Information: 47\n"},
      {"Information", "", "Information:\n"},
      {"", "1", "1\n"},
      // The stop box: its lines are separated by CR, and it ends with one.
      {"Corvel for Quillon Error",
       "Error: Open error\rOperation: \rError log could not be saved to qnerror.log file\r\r"
       "Called from DBUSEAREA(0)\rCalled from MAIN(27)\r",
       "Corvel for Quillon Error:\n"
       "  Error: Open error\n"
       "  Operation: \n"
       "  Error log could not be saved to qnerror.log file\n"
       "\n"
       "  Called from DBUSEAREA(0)\n"
       "  Called from MAIN(27)\n"},
      {"T", "a\r\nb\nc", "T:\n  a\n  b\n  c\n"},
      {"", "a\rb", "  a\n  b\n"},
      // No byte can send commands to a terminal; Latin-1 letters in UTF-8.
      {"Two\rlines", "\x1b[2J\t\x7f\x9b\xe9\xff", "Two lines: ?[2J ??\xC3\xA9\xC3\xBF\n"},
      {"T", std::string("a\0b", 3), "T: a?b\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unshownBoxText(c.title, c.text), withSystemLineEnds(c.written)) << c.text;
}

}  // namespace
}  // namespace qn::platform
