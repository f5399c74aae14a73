/*
 * Builds the lines of the box log and the messages about a log that fails. A line grows in one
 * string, with title and text passing through the JSON escaper byte by byte. Both failure messages
 * are joined from the same parts that a writer without allocation gets, so the two forms cannot
 * drift apart.
 */
#include "platform/boxes/box_log_line.h"

namespace qn::platform {
namespace {

void appendHex4(std::string& out, unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kDigits[(value >> shift) & 0xFu];
  }
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte >= 0x80) {
          appendHex4(out, byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string joined(const BoxLogFailureParts& parts) {
  std::string message;
  for (const std::string_view part : parts) message += part;
  return message;
}

}  // namespace

std::string boxLogLine(std::string_view title, std::string_view text, std::uint32_t style) {
  std::string line = "{\"title\": ";
  appendJsonString(line, title);
  line += ", \"text\": ";
  appendJsonString(line, text);
  line += ", \"style\": ";
  line += std::to_string(style);
  line += "}\n";
  return line;
}

BoxLogFailureParts boxLogFailureParts(BoxLogStep step, std::string_view name,
                                      std::string_view reason, bool cutShort) {
  // There are five parts in every case: an empty last one means that no cut-short note applies, as
  // for any open failure.
  return {
      step == BoxLogStep::kOpen ? "QN_MSGBOX_LOG: cannot open " : "QN_MSGBOX_LOG: cannot write ",
      name, ": ", reason,
      step == BoxLogStep::kWrite && cutShort ? "; its last line is cut short" : ""};
}

std::string boxLogOpenFailure(std::string_view name, std::string_view reason) {
  return joined(boxLogFailureParts(BoxLogStep::kOpen, name, reason, false));
}

std::string boxLogWriteFailure(std::string_view name, std::string_view reason, bool cutShort) {
  return joined(boxLogFailureParts(BoxLogStep::kWrite, name, reason, cutShort));
}

}  // namespace qn::platform
