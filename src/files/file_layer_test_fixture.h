// The fixture of the file layer's tests: a layer over a FaultPlatform over
// the real file system (the platform of this build), in a fresh current
// directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "files/file_layer.h"
#include "files/files_scope.h"
#include "gtest/gtest.h"
#include "platform/testing/system_platform.h"
#include "testing/fault_platform.h"
#include "testing/temp_dir.h"

namespace qn::files {

namespace fs = std::filesystem;
using platform::Call;
using platform::FaultPlatform;
namespace Win32Error = platform::Win32Error;

inline void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The layer (the files scope, which installs it program-wide) is made on
// first use, so that a test can set up the platform's start-up answers
// (inherited block, handle count) first.
class FileLayerTest : public ::testing::Test {
 protected:
  FileLayer& layer() {
    if (!files_) files_.emplace(fault);
    return files_->layer();
  }
  FilesScope& scope() {
    layer();
    return *files_;
  }
  // Takes every free slot with opens of one file; returns the handles.
  std::vector<Handle> fillSlots() {
    writeBytes("filler", "");
    std::vector<Handle> handles;
    for (Handle h; (h = layer().open("filler", ModeRead)) != kNoHandle;) handles.push_back(h);
    EXPECT_EQ(layer().lastError(), Code::kTooManyOpen);
    return handles;
  }

  test_support::TempDir dir;
  platform::SystemPlatform posix;
  FaultPlatform fault{posix};

 private:
  std::optional<FilesScope> files_;
};

}  // namespace qn::files
