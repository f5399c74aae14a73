/*
 * Cuts the text into lines first, since their number picks the layout, then builds the result by
 * passing title and line bytes through appendShownByte, with only the separators and line ends
 * added directly.
 */
#include "platform/boxes/unshown_box.h"

#include <vector>

#include "platform/boxes/latin1.h"
#include "platform/platform.h"

namespace qn::platform {
namespace {

// The lines of `text`: CR, CR LF and LF each end one; a break at the very
// end makes no empty line after it.
std::vector<std::string_view> linesOf(std::string_view text) {
  // The views point into the caller's bytes, so they hold only as long as `text` does.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Skips the LF of a CR LF, so "a\r\nb" gives two lines, not three.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // After "a\r" nothing is left to add; an empty text still gives one empty line, so lines[0]
  // exists.
  if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
  return lines;
}

void appendShown(std::string& out, std::string_view bytes) {
  for (const char c : bytes) appendShownByte(out, static_cast<unsigned char>(c));
}

}  // namespace

std::string unshownBoxText(std::string_view title, std::string_view text) {
  std::string out;
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    appendShownByte(out, byte == '\r' || byte == '\n' ? ' ' : byte);
  }
  if (!title.empty()) out += ':';
  const std::vector<std::string_view> lines = linesOf(text);
  if (lines.size() == 1) {
    if (!title.empty() && !lines[0].empty()) out += ' ';
    appendShown(out, lines[0]);
    out += kMessageLineEnd;
    return out;
  }
  if (!title.empty()) out += kMessageLineEnd;
  for (const std::string_view line : lines) {
    // "a\r\rb" becomes "  a", an empty line without trailing blanks, and "  b".
    if (!line.empty()) out += "  ";
    appendShown(out, line);
    out += kMessageLineEnd;
  }
  return out;
}

}  // namespace qn::platform
