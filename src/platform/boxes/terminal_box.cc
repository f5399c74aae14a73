#include "platform/boxes/terminal_box.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/boxes/latin1.h"

namespace qn::platform {
namespace {

// The widest text line of a box, and the least room a box needs inside its
// frame.
constexpr std::size_t kDefaultWidth = 72;
constexpr std::size_t kMinWidth = 10;
constexpr std::string_view kButton = "[ OK ]";

// One line of the picture: its bytes (UTF-8) and how many columns they fill.
struct Line {
  std::string bytes;
  std::size_t columns = 0;
};

// Appends the character that stands for `byte` on the terminal.
void appendCell(Line& line, unsigned char byte) {
  appendShownByte(line.bytes, byte);
  ++line.columns;
}

// The text as display lines: CR, CR LF and LF break lines, and a line longer
// than `width` columns goes on in the next.
std::vector<Line> textLines(std::string_view text, std::size_t width) {
  std::vector<Line> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r' || byte == '\n') {
      if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    if (lines.back().columns == width) lines.emplace_back();
    appendCell(lines.back(), byte);
  }
  return lines;
}

// The title as one line of at most `width` columns; line breaks in it show
// as blanks.
Line titleLine(std::string_view title, std::size_t width) {
  Line line;
  for (const char c : title) {
    if (line.columns == width) break;
    const auto byte = static_cast<unsigned char>(c);
    appendCell(line, byte == '\r' || byte == '\n' ? ' ' : byte);
  }
  return line;
}

// A row inside the frame: `content` placed after `indent` blanks and padded
// to `inner` columns.
std::string row(const Line& content, std::size_t indent, std::size_t inner) {
  std::string out = "|";
  out.append(indent, ' ');
  out += content.bytes;
  out.append(inner - indent - content.columns, ' ');
  out += "|\n";
  return out;
}

// The width the terminal leaves for the text of a box.
std::size_t textWidth(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    // The frame and the margins take six columns.
    const std::size_t room = size.ws_col > 6 ? size.ws_col - 6u : 0u;
    return std::clamp(room, kMinWidth, kDefaultWidth);
  }
  return kDefaultWidth;
}

// Writes all of `bytes`; false when the terminal refuses them.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

// Reads until the line ends. False when the terminal ends first, or `wake`
// (when not -1) becomes readable.
bool waitForEnter(int fd, int wake) {
  char buffer[64];
  for (;;) {
    pollfd ready[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    const int polled = ::poll(ready, wake >= 0 ? 2 : 1, -1);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0 || (wake >= 0 && ready[1].revents != 0)) return false;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    const std::string_view typed(buffer, static_cast<std::size_t>(got));
    if (typed.find_first_of("\r\n") != std::string_view::npos) return true;
  }
}

// The terminal, open for one box.
class Terminal {
 public:
  Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Terminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string terminalBoxPicture(std::string_view text, std::string_view title,
                               std::size_t maxWidth) {
  const std::size_t width = std::max(maxWidth, kMinWidth);
  const std::vector<Line> lines = textLines(text, width);
  const Line caption = titleLine(title, width - 2);

  std::size_t content = std::max(caption.columns + 2, kButton.size());
  for (const Line& line : lines) content = std::max(content, line.columns);
  // Two blanks on either side of the content.
  const std::size_t inner = content + 4;

  std::string out = "\n+";
  if (caption.columns == 0) {
    out.append(inner, '-');
  } else {
    out += "- ";
    out += caption.bytes;
    out += ' ';
    out.append(inner - 3 - caption.columns, '-');
  }
  out += "+\n";
  const Line blank;
  out += row(blank, 2, inner);
  for (const Line& line : lines) out += row(line, 2, inner);
  out += row(blank, 2, inner);
  const Line button{std::string(kButton), kButton.size()};
  out += row(button, (inner - button.columns) / 2, inner);
  out += '+';
  out.append(inner, '-');
  out += "+\n";
  return out;
}

int showTerminalBox(std::string_view text, std::string_view title, int wake) {
  const Terminal terminal;
  if (terminal.fd() < 0) return 0;
  // A key pressed before the box was there does not close it.
  ::tcflush(terminal.fd(), TCIFLUSH);
  if (!writeAll(terminal.fd(), terminalBoxPicture(text, title, textWidth(terminal.fd())))) {
    return 0;
  }
  return waitForEnter(terminal.fd(), wake) ? 1 : 0;
}

}  // namespace qn::platform
