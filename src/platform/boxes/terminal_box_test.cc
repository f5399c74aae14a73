#include "platform/boxes/terminal_box.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/boxes/posix_boxes.h"
#include "platform/platform.h"
#include "platform/posix/quit_signals.h"

namespace qn::platform {
namespace {

std::vector<std::string> linesOf(const std::string& picture) {
  std::vector<std::string> lines;
  std::istringstream in(picture);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The number of characters of a UTF-8 line.
std::size_t columns(const std::string& line) {
  std::size_t count = 0;
  for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(TerminalBox, PictureHasTitleTextAndButtonInAFrame) {
  EXPECT_EQ(terminalBoxPicture("1", "Information", 72),
            "\n"
            "+- Information ---+\n"
            "|                 |\n"
            "|  1              |\n"
            "|                 |\n"
            "|     [ OK ]      |\n"
            "+-----------------+\n");
}

// Line breaks, long lines, long titles and bytes a terminal must not be sent:
// the frame stays whole, each line as wide as the first.
TEST(TerminalBox, PictureBreaksWrapsAndMasksText) {
  struct Case {
    std::string text;
    std::string title;
    std::vector<std::string> rows;  // the text rows, without frame and margins
  };
  const Case cases[] = {
      {"one\rtwo\r\nthree\nfour", "T", {"one", "two", "three", "four"}},
      {"abcdefghijklmn", "T", {"abcdefghij", "klmn"}},
      {"a\x1b[2J\x07\x7f\x9b\tc", "T", {"a?[2J??? c"}},
      {"caf\xe9 \xa0\xff", "T", {"caf\xc3\xa9 \xc2\xa0\xc3\xbf"}},
      {"", "", {""}},
      {"x", "A title far too long for this box", {"x"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = linesOf(terminalBoxPicture(c.text, c.title, 10));
    ASSERT_EQ(lines.size(), c.rows.size() + 6) << c.text;
    EXPECT_EQ(lines[0], "");
    const std::size_t width = columns(lines[1]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(columns(lines[i]), width) << c.text << " line " << i;
    }
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::string& row = lines[3 + i];
      EXPECT_EQ(row.substr(0, 3 + c.rows[i].size()), "|  " + c.rows[i]) << c.text;
    }
    EXPECT_NE(lines[lines.size() - 2].find("[ OK ]"), std::string::npos);
    if (c.title.size() > 10) {
      EXPECT_EQ(lines[1].substr(0, 12), "+- A title  ");
    }
  }
}

// In the child of a fork: runs `body` and exits with its result. In the
// parent: runs `meanwhile`, then gives the child's exit status (-1 when it
// did not exit normally).
template <class Body, class Meanwhile>
int exitStatusOf(pid_t child, Body&& body, Meanwhile&& meanwhile) {
  if (child == 0) ::_exit(body());
  meanwhile();
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// What the terminal shows, read until `until` appears or nothing more comes
// for a long while. The wait ends as soon as `until` is seen; its length
// only matters on a slow machine (sanitizers, two loaded cores), where the
// child may take seconds to draw the box.
std::string readUntil(int master, const std::string& until) {
  constexpr int kQuietMilliseconds = 30000;
  std::string seen;
  while (seen.find(until) == std::string::npos) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, kQuietMilliseconds) <= 0) break;
    char buffer[256];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return seen;
}

// In "auto" mode with no display the box comes on the controlling terminal
// and Enter closes it (answer 1); a terminal that hangs up first gives 0.
TEST(TerminalBox, AutoModeAsksTheTerminalAndWaitsForEnter) {
  for (const bool pressEnter : {true, false}) {
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    const int status = exitStatusOf(
        child,
        [] {
          // Outlive the hang-up, to see what the box makes of it.
          ::signal(SIGHUP, SIG_IGN);
          ::unsetenv("DISPLAY");
          ::unsetenv("WAYLAND_DISPLAY");
          ::unsetenv("QN_MSGBOX_LOG");
          ::setenv("QN_MSGBOX", "auto", 1);
          PosixMessageBoxes boxes;
          return boxes.show("Open error\rCalled from MAIN(27)", "Stop here", kMbIconHand);
        },
        [&] {
          const std::string seen = readUntil(master, "[ OK ]");
          EXPECT_NE(seen.find("- Stop here -"), std::string::npos) << seen;
          EXPECT_NE(seen.find("|  Open error "), std::string::npos) << seen;
          EXPECT_NE(seen.find("|  Called from MAIN(27) "), std::string::npos) << seen;
          if (pressEnter) {
            EXPECT_EQ(::write(master, "\r", 1), 1);
          } else {
            ::close(master);
          }
        });
    if (pressEnter) ::close(master);
    EXPECT_EQ(status, pressEnter ? 1 : 0);
  }
}

// A quit asked while a box waits ends the box, unanswered (0), and the box
// asked for after it is recorded but never drawn.
TEST(TerminalBox, AQuitSignalEndsTheWaitingBoxAndNoOtherIsDrawn) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  std::string after;
  const int status = exitStatusOf(
      child,
      [] {
        // A box that never ends fails the test instead of hanging it.
        ::alarm(60);
        if (!catchQuitSignals()) return 10;
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QN_MSGBOX_LOG");
        ::setenv("QN_MSGBOX", "auto", 1);
        PosixMessageBoxes boxes;
        const int first = boxes.show("1", "First", kMbIconInformation);
        const int second = boxes.show("2", "Second", kMbIconInformation);
        return first * 2 + second + (caughtQuitSignal() == SIGTERM ? 0 : 4);
      },
      [&] {
        const std::string seen = readUntil(master, "[ OK ]");
        EXPECT_NE(seen.find("- First -"), std::string::npos) << seen;
        ::kill(child, SIGTERM);
        // Until the child is gone and its terminal with it.
        after = readUntil(master, "Second");
      });
  ::close(master);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(after.find("Second"), std::string::npos) << after;
}

// Without a controlling terminal no box can be shown.
TEST(TerminalBox, NoTerminalMeansNoBox) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  const int status = exitStatusOf(
      child,
      [] {
        ::setsid();
        return showTerminalBox("1", "Information");
      },
      [] {});
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace qn::platform
