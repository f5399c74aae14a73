#include "driver/trace_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "files/file_layer.h"
#include "files/files_scope.h"
#include "platform/testing/system_platform.h"
#include "testing/fault_platform.h"
#include "testing/temp_dir.h"

namespace qn::driver {
namespace {

namespace error = platform::Win32Error;

// The recording platform that keeps what is written to the standard error
// stream instead of writing it.
class ErrorStreamPlatform : public platform::FaultPlatform {
 public:
  explicit ErrorStreamPlatform(platform::Platform& inner)
      : FaultPlatform(inner), stdErr_(inner.getStdHandle(platform::StdStream::kError)) {}

  std::string errorStream;
  int errorWrites = 0;

  bool writeFile(platform::OsHandle handle, const void* buffer, std::uint32_t count,
                 std::uint32_t* done) override {
    if (handle != stdErr_) return FaultPlatform::writeFile(handle, buffer, count, done);
    errorStream.append(static_cast<const char*>(buffer), count);
    ++errorWrites;
    *done = count;
    return true;
  }

 private:
  platform::OsHandle stdErr_;
};

TEST(TraceOutput, AFileThatCannotBeMadeIsToldOnceAndLeavesTheLayerAsItWas) {
  test_support::TempDir tmp;
  std::filesystem::create_directory(tmp.path() / "folder");
  const struct {
    std::string name;
    // The error whose words give the reason; nothing: the system's own
    // words for what it met (which differ between systems).
    std::optional<std::uint32_t> reason;
  } cases[] = {
      {"missing/trace.txt", error::kPathNotFound},
      {"folder", std::nullopt},
      {std::string(5000, 't'), error::kFilenameTooLong},
  };
  for (const auto& c : cases) {
    platform::SystemPlatform system;
    ErrorStreamPlatform os(system);
    os.setEnv("QN_TR_OUTPUT", c.name);
    files::FilesScope scope(os);
    files::FileLayer& files = scope.layer();
    files.setLastError(7);
    const TraceOutput trace(os, scope);
    EXPECT_EQ(trace.file(), files::kNoHandle);
    EXPECT_EQ(files.lastError(), 7);
    const std::string start = "QN_TR_OUTPUT: cannot open " + c.name + ": ";
    ASSERT_EQ(os.errorStream.rfind(start, 0), 0u) << os.errorStream.substr(0, 100);
    // One line, ending as the system ends a line for a person.
    const std::string reason = os.errorStream.substr(start.size());
    const std::string end(platform::kMessageLineEnd);
    ASSERT_GT(reason.size(), end.size());
    EXPECT_EQ(reason.find('\n'), reason.size() - 1);
    EXPECT_EQ(reason.substr(reason.size() - end.size()), end);
    if (c.reason) {
      EXPECT_EQ(reason, system.errorText(*c.reason) + end);
    }
    EXPECT_EQ(os.errorWrites, 1);
    // No slot is taken: the first file made gets the first one after the
    // standard streams.
    EXPECT_EQ(files.create("probe.txt", files::AttrNormal), 3);
  }
}

TEST(TraceOutput, ALevelNotUnderstoodIsToldOnceAndTheDefaultIsUsed) {
  const struct {
    const char* value;  // null: not set
    int level;
    std::string told;
  } cases[] = {
      {"qn_tr_debug", kTraceDebug, ""},
      {nullptr, kTraceWarning, ""},
      {"", kTraceWarning, ""},
      {"QN_TR_INFOX", kTraceWarning,
       "QN_TR_LEVEL: \"QN_TR_INFOX\" is not a trace level; QN_TR_WARNING is used"},
  };
  for (const auto& c : cases) {
    platform::SystemPlatform system;
    ErrorStreamPlatform os(system);
    os.setEnv("QN_TR_OUTPUT", std::nullopt);
    os.setEnv("QN_TR_LEVEL",
              c.value != nullptr ? std::optional<std::string>(c.value) : std::nullopt);
    files::FilesScope scope(os);
    const TraceOutput trace(os, scope);
    EXPECT_EQ(trace.level(), c.level) << c.told;
    EXPECT_EQ(os.errorStream,
              c.told.empty() ? "" : c.told + std::string(platform::kMessageLineEnd));
  }
}

}  // namespace
}  // namespace qn::driver
