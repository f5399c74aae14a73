// The 8-bit characters of the program's texts, taken as Latin-1 (the byte
// 0xXX is the character U+00XX), in the UTF-8 that the POSIX box back-ends
// hand to the terminal and to GTK, and that a box that cannot be shown is
// written in on the standard error stream.
#pragma once

#include <string>

namespace qn::platform {

// Appends the UTF-8 form of the character U+00XX for `byte`: one byte below
// 0x80, two from there on.
inline void appendLatin1AsUtf8(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

// Appends what stands for `byte` where a text is shown as characters (on a
// terminal, on the standard error stream): printable ASCII as it is, a TAB
// as a blank, the bytes 0xA0 to 0xFF as the characters U+00A0 to U+00FF in
// UTF-8, and every other byte (the control bytes, DEL and 0x80 to 0x9F,
// which a terminal may take for commands) as '?'. One column each.
inline void appendShownByte(std::string& out, unsigned char byte) {
  if (byte >= 0x20 && byte < 0x7F) {
    out += static_cast<char>(byte);
  } else if (byte == '\t') {
    out += ' ';
  } else if (byte >= 0xA0) {
    appendLatin1AsUtf8(out, byte);
  } else {
    out += '?';
  }
}

}  // namespace qn::platform
