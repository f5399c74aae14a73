// A fresh temporary directory for one test, made the current directory while
// the object lives. The directory and all in it are removed at the end, and
// the previous current directory comes back.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace qn::test_support {

class TempDir {
 public:
  TempDir() : previous_(std::filesystem::current_path()) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("qn-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace qn::test_support
