#include "platform/boxes/posix_box_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/special_files.h"

namespace qn::platform {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, and a pipe that stands for the standard error
// stream the log tells its failures on.
class BoxLog : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qn-box-log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(::pipe2(messages_, O_NONBLOCK | O_CLOEXEC), 0);
  }
  void TearDown() override {
    ::close(messages_[0]);
    ::close(messages_[1]);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // What reached the descriptor so far.
  static std::string drain(int fd) {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
  }
  std::string told() { return drain(messages_[0]); }

  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  int messages_[2] = {-1, -1};
};

const std::string kLine = "{\"title\": \"Information\", \"text\": \"1\", \"style\": 64}\n";

TEST_F(BoxLog, ALogThatCannotBeOpenedIsToldOnceAndTheOpenNeverWaits) {
  test_support::Watchdog watchdog(30);
  fs::create_directory(dir_ / "folder");
  ASSERT_TRUE(test_support::makeFifo((dir_ / "fifo").c_str()));
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {(dir_ / "missing" / "boxes.log").string(), "No such file or directory"},
      {(dir_ / "folder").string(), "Is a directory"},
      {(dir_ / "fifo").string(), "no reader"},
      {(dir_ / std::string(5000, 'n')).string(), "File name too long"},
  };
  for (const auto& c : cases) {
    PosixBoxLog log(c.name.c_str(), messages_[1]);
    EXPECT_FALSE(log.isOpen()) << c.reason;
    log.append(kLine);
    EXPECT_EQ(told(), "QN_MSGBOX_LOG: cannot open " + c.name + ": " + c.reason + "\n");
  }
  PosixBoxLog none(nullptr, messages_[1]);
  PosixBoxLog empty("", messages_[1]);
  EXPECT_FALSE(none.isOpen() || empty.isOpen());
  EXPECT_EQ(told(), "");
}

TEST_F(BoxLog, AFifoWithAReaderGetsWholeLinesAndAFullOneNeverHoldsTheRunUp) {
  test_support::Watchdog watchdog(30);
  const fs::path fifo = dir_ / "fifo";
  ASSERT_TRUE(test_support::makeFifo(fifo.c_str()));
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  PosixBoxLog log(fifo.c_str(), messages_[1]);
  ASSERT_TRUE(log.isOpen());
  log.append(kLine);
  EXPECT_EQ(drain(reader), kLine);
  // A reader that reads no more: the pipe fills up, and the line it has no
  // room for fails at once instead of waiting; it is told once and nothing
  // after it is written.
  const std::string line(200, 'x');
  const std::string record = line + "\n";
  for (int i = 0; i < 1000; ++i) log.append(record);
  EXPECT_FALSE(log.isOpen());
  EXPECT_EQ(told(), "QN_MSGBOX_LOG: cannot write " + fifo.string() + ": the pipe is full\n");
  const std::string got = drain(reader);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.size() % record.size(), 0u);
  EXPECT_EQ(got.back(), '\n');
  ::close(reader);
}

TEST_F(BoxLog, AFailedWriteIsToldOnceAndEndsTheLog) {
  PosixBoxLog log("/dev/full", messages_[1]);
  ASSERT_TRUE(log.isOpen());
  log.append(kLine);
  log.append(kLine);
  EXPECT_FALSE(log.isOpen());
  EXPECT_EQ(told(), "QN_MSGBOX_LOG: cannot write /dev/full: No space left on device\n");
}

// Runs `body` in a child process under a file-size limit of `bytes`, with
// SIGXFSZ ignored as the program ignores it; true when the child ended
// normally.
template <typename Body>
bool underFileSizeLimit(rlim_t bytes, Body body) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    body();
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(BoxLog, ALineThatWouldCrossTheFileSizeLimitIsNotBegun) {
  const fs::path path = dir_ / "boxes.log";
  const std::string line(39, 'x');
  const std::string record = line + "\n";
  ASSERT_TRUE(underFileSizeLimit(100, [&] {
    PosixBoxLog log(path.c_str(), messages_[1]);
    for (int i = 0; i < 4; ++i) log.append(record);
  }));
  EXPECT_EQ(readFile(path), record + record);
  EXPECT_EQ(told(), "QN_MSGBOX_LOG: cannot write " + path.string() + ": File too large\n");
}

TEST_F(BoxLog, ALineCutShortByTheLimitIsSaidToBe) {
  // Another writer appends after the log was opened, so the log's own count
  // falls short of the file's end, and the limit cuts its next line.
  const fs::path path = dir_ / "boxes.log";
  ASSERT_TRUE(underFileSizeLimit(100, [&] {
    PosixBoxLog log(path.c_str(), messages_[1]);
    const int other = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const std::string theirs(50, 'o');
    if (other < 0 || ::write(other, theirs.data(), theirs.size()) != 50) ::_exit(11);
    ::close(other);
    log.append(std::string(59, 'x') + "\n");
    log.append(kLine);
  }));
  EXPECT_EQ(readFile(path).size(), 100u);
  EXPECT_EQ(told(), "QN_MSGBOX_LOG: cannot write " + path.string() +
                        ": File too large; its last line is cut short\n");
}

}  // namespace
}  // namespace qn::platform
