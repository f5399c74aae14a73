/*
 * Compares whole log lines with their expected text, so that spacing, key order and the closing
 * line feed are fixed along with the escapes.
 */
#include "platform/boxes/box_log_line.h"

#include <gtest/gtest.h>

#include <string>

namespace qn::platform {
namespace {

TEST(BoxLogLine, PlainBoxIsOneJsonLine) {
  EXPECT_EQ(boxLogLine("Information", "47", 64),
            "{\"title\": \"Information\", \"text\": \"47\", \"style\": 64}\n");
  EXPECT_EQ(boxLogLine("", "", 16), "{\"title\": \"\", \"text\": \"\", \"style\": 16}\n");
}

TEST(BoxLogLine, EscapesEveryByteJsonCannotHoldAsItIs) {
  struct Case {
    // A std::string can hold the zero byte that would end a C string.
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"line1\rline2\nx\ty", "line1\\rline2\\nx\\ty"},
      {"\b\f", "\\b\\f"},
      {std::string("\x01\x1f", 2), "\\u0001\\u001F"},
      {std::string(1, '\0'), "\\u0000"},
      {"\x7f", "\x7f"},
      {"\x80\xe9\xff", "\\u0080\\u00E9\\u00FF"},
      {"/ plain ASCII ~", "/ plain ASCII ~"},
  };
  for (const Case& c : cases) {
    // The same input serves as title and text, which shows that both are escaped alike.
    EXPECT_EQ(boxLogLine(c.in, c.in, 64),
              "{\"title\": \"" + c.out + "\", \"text\": \"" + c.out + "\", \"style\": 64}\n")
        << c.out;
  }
}

}  // namespace
}  // namespace qn::platform
