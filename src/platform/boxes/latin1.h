// The 8-bit characters of the program's texts, taken as Latin-1 (the byte
// 0xXX is the character U+00XX), in the UTF-8 that the POSIX box back-ends
// hand to the terminal and to GTK.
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

}  // namespace qn::platform
