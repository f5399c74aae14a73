#include "driver/usage.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/testing/system_platform.h"
#include "testing/fault_platform.h"

namespace qn::driver {
namespace {

using platform::Call;

TEST(Usage, OnlyAHelpOrVersionWordAsTheFirstWordAsksForItsText) {
  constexpr TextRequest kUsage = TextRequest::kUsage;
  constexpr TextRequest kVersion = TextRequest::kVersion;
  constexpr TextRequest kNone = TextRequest::kNone;
  const struct {
    const char* line;
    TextRequest asks;
  } cases[] = {
      {"--help", kUsage},
      {"-h", kUsage},
      {"/?", kUsage},
      {"  --help  ", kUsage},
      {"-h anything", kUsage},
      {"--HELP", kUsage},
      {"-H", kUsage},
      {"--Help //INFO", kUsage},
      {"--version", kVersion},
      {"--VERSION", kVersion},
      {"--Version -h", kVersion},
      {"", kNone},
      {"   ", kNone},
      {"--helpme", kNone},
      {"-help", kNone},
      {"one --help", kNone},
      {"//INFO -h", kNone},
      {"\"--help\"", kNone},
      {"\t--help", kNone},
      {"--versions", kNone},
      {"-v", kNone},
      {"/? --version", kUsage},
  };
  for (const auto& c : cases) EXPECT_EQ(textRequest(c.line), c.asks) << '"' << c.line << '"';
}

TEST(Usage, SaysWhatARunDoesAndListsTheSwitchesAndSettings) {
  const std::string_view text = usageText();
  for (std::string_view part :
       {"A1.dbf to A255.dbf in the current folder", "//INFO", "//BUILD", "//STDERR:n",
        "QN_TR_OUTPUT", "QN_TR_LEVEL", "QN_MSGBOX ", "QN_MSGBOX_LOG", ("tablecount " QN_VERSION)})
    EXPECT_NE(text.find(part), std::string_view::npos) << part;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("--version"), std::string_view::npos);
  EXPECT_EQ(versionText(), "tablecount " QN_VERSION "\n");
}

// The fault platform with the console answer of either system.
class UsagePlatform : public platform::FaultPlatform {
 public:
  UsagePlatform(platform::Platform& inner, bool console)
      : FaultPlatform(inner), console_(console) {}
  bool hasConsole() override { return console_; }

 private:
  bool console_;
};

// The text shown on `platform`.
bool showTextOn(platform::Platform& platform, TextRequest request = TextRequest::kUsage) {
  return showText(platform, request);
}

TEST(Usage, GoesToTheStandardOutputWhereThereIsAConsole) {
  platform::SystemPlatform system;
  UsagePlatform fault(system, true);
  EXPECT_TRUE(showTextOn(fault));
  EXPECT_TRUE(fault.boxes().empty());
  std::int64_t written = 0;
  for (const auto& call : fault.calls()) {
    ASSERT_TRUE(call.call == Call::kGetStdHandle || call.call == Call::kWriteFile)
        << platform::callName(call.call);
    if (call.call == Call::kWriteFile) {
      EXPECT_EQ(call.handle, system.getStdHandle(platform::StdStream::kOutput));
      written += call.b;
    }
  }
  EXPECT_EQ(written, static_cast<std::int64_t>(usageText().size()));
}

TEST(Usage, IsOneInformationBoxWhereThereIsNoConsole) {
  for (const auto& [request, text] : {std::pair{TextRequest::kUsage, usageText()},
                                      std::pair{TextRequest::kVersion, versionText()}}) {
    platform::SystemPlatform system;
    UsagePlatform fault(system, false);
    fault.setMessageBoxAnswer(1);
    EXPECT_TRUE(showTextOn(fault, request));
    ASSERT_EQ(fault.boxes().size(), 1u);
    EXPECT_EQ(fault.boxes()[0].title, "tablecount");
    EXPECT_EQ(fault.boxes()[0].text, text);
    EXPECT_EQ(fault.boxes()[0].style, platform::kMbIconInformation);
    // A box that cannot be shown is a failure.
    fault.setMessageBoxAnswer(0);
    EXPECT_FALSE(showTextOn(fault, request));
  }
}

TEST(Usage, AFailedWriteIsAFailure) {
  platform::SystemPlatform system;
  UsagePlatform fault(system, true);
  fault.failCall(Call::kWriteFile, 1, platform::Win32Error::kInvalidHandle);
  EXPECT_FALSE(showTextOn(fault));
}

}  // namespace
}  // namespace qn::driver
