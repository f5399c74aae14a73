#include "driver/usage.h"

#include <gtest/gtest.h>

#include "platform/fault_platform.h"
#include "platform/system_platform.h"

namespace qn::driver {
namespace {

using platform::Call;

TEST(Usage, OnlyAHelpWordAsTheFirstWordAsksForIt) {
  const struct {
    const char* line;
    bool asks;
  } cases[] = {
      {"--help", true},      {"-h", true},          {"/?", true},        {"  --help  ", true},
      {"-h anything", true}, {"", false},           {"   ", false},      {"--HELP", false},
      {"-H", false},         {"--helpme", false},   {"-help", false},    {"one --help", false},
      {"//INFO -h", false},  {"\"--help\"", false}, {"\t--help", false},
  };
  for (const auto& c : cases) EXPECT_EQ(asksForUsage(c.line), c.asks) << '"' << c.line << '"';
}

TEST(Usage, SaysWhatARunDoesAndListsTheSwitchesAndSettings) {
  const std::string_view text = usageText();
  for (std::string_view part :
       {"A1.dbf to A255.dbf in the current folder", "//INFO", "//BUILD", "//STDERR:n",
        "QN_TR_OUTPUT", "QN_TR_LEVEL", "QN_MSGBOX ", "QN_MSGBOX_LOG", "tablecount " QN_VERSION})
    EXPECT_NE(text.find(part), std::string_view::npos) << part;
  EXPECT_EQ(text.back(), '\n');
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

// The usage shown on `platform`, installed as the current one for the call.
bool showUsageOn(platform::Platform& platform) {
  platform::PlatformScope os(platform);
  return showUsage();
}

TEST(Usage, GoesToTheStandardOutputWhereThereIsAConsole) {
  platform::SystemPlatform system;
  UsagePlatform fault(system, true);
  EXPECT_TRUE(showUsageOn(fault));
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
  platform::SystemPlatform system;
  UsagePlatform fault(system, false);
  fault.setMessageBoxAnswer(1);
  EXPECT_TRUE(showUsageOn(fault));
  ASSERT_EQ(fault.boxes().size(), 1u);
  EXPECT_EQ(fault.boxes()[0].title, "tablecount");
  EXPECT_EQ(fault.boxes()[0].text, usageText());
  EXPECT_EQ(fault.boxes()[0].style, platform::kMbIconInformation);
  // A box that cannot be shown is a failure.
  fault.setMessageBoxAnswer(0);
  EXPECT_FALSE(showUsageOn(fault));
}

TEST(Usage, AFailedWriteIsAFailure) {
  platform::SystemPlatform system;
  UsagePlatform fault(system, true);
  fault.failCall(Call::kWriteFile, 1, platform::Win32Error::kInvalidHandle);
  EXPECT_FALSE(showUsageOn(fault));
}

}  // namespace
}  // namespace qn::driver
