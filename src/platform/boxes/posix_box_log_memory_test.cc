// The box log is opened when the platform is made, before the program has
// its own answer to memory running out: opening it, and telling that it
// cannot be opened, take no memory. This program's operator new fails while
// a test forbids it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "platform/boxes/box_log_line.h"
#include "platform/boxes/posix_box_log.h"

namespace {

bool g_noMemory = false;

}  // namespace

void* operator new(std::size_t size) {
  if (g_noMemory) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace qn::platform {
namespace {

namespace fs = std::filesystem;

// No allocation succeeds while one stands.
class NoMemory {
 public:
  NoMemory() { g_noMemory = true; }
  ~NoMemory() { g_noMemory = false; }
  NoMemory(const NoMemory&) = delete;
  NoMemory& operator=(const NoMemory&) = delete;
};

TEST(BoxLogMemory, OpeningTheLogAndTellingWhyItCannotBeTakeNoMemory) {
  std::string pattern = (fs::temp_directory_path() / "qn-box-log-memory-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  int messages[2];
  ASSERT_EQ(::pipe2(messages, O_NONBLOCK | O_CLOEXEC), 0);
  // Names too long for a string to hold without memory of its own.
  const std::string good = (dir / "a-box-log-of-a-long-name.log").string();
  const std::string missing = (dir / "no-such-folder" / "boxes.log").string();
  const std::string expected = boxLogOpenFailure(missing, "No such file or directory") + "\n";
  bool opened = false;
  bool refused = true;
  {
    const NoMemory none;
    const PosixBoxLog log(good.c_str(), messages[1]);
    const PosixBoxLog notThere(missing.c_str(), messages[1]);
    opened = log.isOpen();
    refused = !notThere.isOpen();
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(fs::exists(good));
  std::string told(expected.size() + 1, '\0');
  const ssize_t got = ::read(messages[0], told.data(), told.size());
  ASSERT_GT(got, 0);
  told.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(told, expected);
  ::close(messages[0]);
  ::close(messages[1]);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qn::platform
