#include "platform/boxes/posix_boxes.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qn::platform {
namespace {

namespace fs = std::filesystem;

// The standard error stream sent to the file `path` for the object's
// lifetime, so that what a test has written there can be looked at and is
// not printed.
class StandardErrorTo {
 public:
  explicit StandardErrorTo(const fs::path& path) : saved_(::dup(STDERR_FILENO)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::dup2(fd, STDERR_FILENO);
      ::close(fd);
    }
  }
  ~StandardErrorTo() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  StandardErrorTo(const StandardErrorTo&) = delete;
  StandardErrorTo& operator=(const StandardErrorTo&) = delete;

 private:
  int saved_;
};

// The settings the boxes read, restored after each test, and a folder of
// the test's own for the log.
class MessageBoxes : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    std::string pattern = (fs::temp_directory_path() / "qn-boxes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static constexpr const char* kNames[] = {"QN_MSGBOX", "QN_MSGBOX_LOG", "DISPLAY",
                                           "WAYLAND_DISPLAY"};
  std::vector<std::optional<std::string>> saved_;
  fs::path dir_;
};

TEST_F(MessageBoxes, SettingSelectsModeAndAnswer) {
  using Mode = PosixMessageBoxes::Mode;
  struct Case {
    const char* setting;  // null: not set
    Mode mode;
  };
  for (const Case& c : {Case{nullptr, Mode::kAuto}, Case{"auto", Mode::kAuto},
                        Case{"ok", Mode::kOk}, Case{"none", Mode::kNone}, Case{"OK", Mode::kOk},
                        Case{"None", Mode::kNone}, Case{"", Mode::kAuto}}) {
    if (c.setting) {
      ::setenv("QN_MSGBOX", c.setting, 1);
    } else {
      ::unsetenv("QN_MSGBOX");
    }
    PosixMessageBoxes boxes;
    EXPECT_EQ(boxes.mode(), c.mode) << (c.setting ? c.setting : "(not set)");
  }
  ::setenv("QN_MSGBOX", "ok", 1);
  EXPECT_EQ(PosixMessageBoxes().show("1", "Information", kMbIconInformation), 1);
  ::setenv("QN_MSGBOX", "none", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PosixMessageBoxes().show("1", "Information", kMbIconInformation), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Information: 1\n");
}

// What a process with no terminal writes on standard error (a pipe read
// here) for an information box and a stop box: nothing when they are closed
// at once, their text when no box can be shown, whether by the setting or for
// want of a display and a terminal, and also with every descriptor taken.
TEST_F(MessageBoxes, ABoxThatCannotBeShownIsWrittenOnStandardError) {
  const std::string told =
      "Information: 47\n"
      "Corvel for Quillon Error:\n  Error: Open error\n\n  Called from MAIN(27)\n";
  const struct {
    const char* mode;  // null: not set
    bool noDescriptorLeft;
    std::string written;
  } cases[] = {
      {"ok", false, ""},    {"none", false, told}, {nullptr, false, told},
      {"auto", true, told}, {"NONE", true, told},
  };
  for (const auto& c : cases) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setsid();  // no controlling terminal
      if (::dup2(pipe[1], STDERR_FILENO) < 0) ::_exit(10);
      ::close(pipe[0]);
      ::close(pipe[1]);
      if (c.mode != nullptr) ::setenv("QN_MSGBOX", c.mode, 1);
      PosixMessageBoxes boxes;
      if (c.noDescriptorLeft) {
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(11);
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
      }
      const int info = boxes.show("47", "Information", kMbIconInformation);
      const int stop = boxes.show("Error: Open error\r\rCalled from MAIN(27)\r",
                                  "Corvel for Quillon Error", kMbIconHand);
      ::_exit(info == stop ? 0 : 12);
    }
    ::close(pipe[1]);
    std::string written;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
      written.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string label = c.mode != nullptr ? c.mode : "(not set)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << label;
    EXPECT_EQ(written, c.written) << label;
  }
}

// Every box goes on record, in every mode, after what the log held already,
// with its texts as passed: CRs and 8-bit bytes escaped, a null text empty.
TEST_F(MessageBoxes, LogRecordsEveryBoxInEveryMode) {
  const fs::path log = dir_ / "boxes.jsonl";
  std::ofstream(log) << "earlier\n";
  ::setenv("QN_MSGBOX_LOG", log.c_str(), 1);
  const fs::path told = dir_ / "stderr.txt";
  for (const char* mode : {"ok", "none"}) {
    ::setenv("QN_MSGBOX", mode, 1);
    PosixMessageBoxes boxes;
    const StandardErrorTo standardError(told);
    boxes.show("1", "Information", kMbIconInformation);
    boxes.show("Open error\rCalled from MAIN(27)\xe9", "Corvel for Quillon Error", kMbIconHand);
    boxes.show(nullptr, nullptr, kMbIconInformation);
  }
  // The boxes that are not shown are written on the standard error stream.
  EXPECT_EQ(readFile(told).rfind("Information: 1\n", 0), 0u);
  const std::string lines =
      "{\"title\": \"Information\", \"text\": \"1\", \"style\": 64}\n"
      "{\"title\": \"Corvel for Quillon Error\", "
      "\"text\": \"Open error\\rCalled from MAIN(27)\\u00E9\", \"style\": 16}\n"
      "{\"title\": \"\", \"text\": \"\", \"style\": 64}\n";
  EXPECT_EQ(readFile(log), "earlier\n" + lines + lines);
}

int openDescriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count - 1;  // the folder's own descriptor
}

// The log is opened once, by the constructor: a later change of the setting
// does not move it, and showing boxes opens no descriptor.
TEST_F(MessageBoxes, LogIsOpenedOnceAndKeptOpen) {
  const fs::path first = dir_ / "first.jsonl";
  const fs::path second = dir_ / "second.jsonl";
  ::setenv("QN_MSGBOX", "ok", 1);
  const int before = openDescriptors();
  ::setenv("QN_MSGBOX_LOG", first.c_str(), 1);
  {
    PosixMessageBoxes boxes;
    EXPECT_EQ(openDescriptors(), before + 1);
    ::setenv("QN_MSGBOX_LOG", second.c_str(), 1);
    for (int i = 0; i < 3; ++i) boxes.show("x", "t", kMbIconInformation);
    EXPECT_EQ(openDescriptors(), before + 1);
  }
  EXPECT_EQ(openDescriptors(), before);
  std::string expected;
  for (int i = 0; i < 3; ++i) expected += "{\"title\": \"t\", \"text\": \"x\", \"style\": 64}\n";
  EXPECT_EQ(readFile(first), expected);
  EXPECT_FALSE(fs::exists(second));
}

// With every descriptor of the process taken, the box is still recorded; a
// box on the terminal cannot be shown then and answers 0.
TEST_F(MessageBoxes, LogRecordsWhenNoDescriptorIsLeft) {
  const fs::path log = dir_ / "boxes.jsonl";
  ::setenv("QN_MSGBOX_LOG", log.c_str(), 1);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{32, 32};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(10);
    ::setenv("QN_MSGBOX", "ok", 1);
    PosixMessageBoxes unattended;
    ::setenv("QN_MSGBOX", "auto", 1);
    PosixMessageBoxes interactive;
    // The box that cannot be shown is written there (see below).
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDERR_FILENO) < 0) ::_exit(13);
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    if (errno != EMFILE) ::_exit(12);
    const int ok = unattended.show("1", "Information", kMbIconInformation);
    const int shown = interactive.show("2", "Information", kMbIconInformation);
    ::_exit(ok == 1 && shown == 0 ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(log),
            "{\"title\": \"Information\", \"text\": \"1\", \"style\": 64}\n"
            "{\"title\": \"Information\", \"text\": \"2\", \"style\": 64}\n");
}

// A log that cannot be opened is named on standard error; the boxes go on.
TEST_F(MessageBoxes, UnopenableLogIsReportedOnce) {
  const fs::path log = dir_ / "missing" / "boxes.jsonl";
  ::setenv("QN_MSGBOX_LOG", log.c_str(), 1);
  ::setenv("QN_MSGBOX", "ok", 1);
  testing::internal::CaptureStderr();
  PosixMessageBoxes boxes;
  const int answer = boxes.show("1", "Information", kMbIconInformation);
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(error.rfind("QN_MSGBOX_LOG: cannot open " + log.string() + ": ", 0), 0u) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
}

}  // namespace
}  // namespace qn::platform
