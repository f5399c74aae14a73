/*
 * Checks how the first word of a command line selects a text, what the texts hold and where they
 * are shown. Two platform doubles do the watching: UsagePlatform answers the console question from
 * a flag and lists calls and boxes through its base, while CapturingPlatform keeps the written
 * bytes instead of passing them on. Tests with a console look at bytes and handles, and tests
 * without one look at the boxes.
 */
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/testing/system_platform.h"
#include "testing/fault_platform.h"

namespace qn::driver {
namespace {

using platform::Call;

// Only the first word counts: a help or version word asks for its text, any
// other word that begins with "-" is a usage error, and every other word
// (switches, plain words, one slash) runs the test.
TEST(Usage, TheFirstWordAsksForAText) {
  constexpr TextRequest kUsage = TextRequest::kUsage;
  constexpr TextRequest kVersion = TextRequest::kVersion;
  constexpr TextRequest kNone = TextRequest::kNone;
  constexpr TextRequest kUnknown = TextRequest::kUnknownOption;
  // The near misses fix the rules for a word. It must match whole, so "--helpme" and "-help" are
  // unknown options. Only a space separates words, so the word in "\t--help" begins with a tab and
  // asks for nothing. Quotes are not taken off, so the quoted help word begins with a quote and
  // not with "-".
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
      {"--helpme", kUnknown},
      {"-help", kUnknown},
      {"--hlep", kUnknown},
      {"  --bogus //INFO", kUnknown},
      {"-x", kUnknown},
      {"-", kUnknown},
      {"--", kUnknown},
      {"--versions", kUnknown},
      {"-v", kUnknown},
      {"one --help", kNone},
      {"one --bogus", kNone},
      {"//INFO -h", kNone},
      {"//INFO --bogus", kNone},
      {"/x", kNone},
      {"\"--help\"", kNone},
      {"\t--help", kNone},
      {"/? --version", kUsage},
  };
  // The line is printed between quotes on failure, since several cases differ only in blanks or
  // are empty.
  for (const auto& c : cases) EXPECT_EQ(textRequest(c.line), c.asks) << '"' << c.line << '"';
}

TEST(Usage, SaysWhatARunDoesAndListsTheSwitchesAndSettings) {
  const std::string_view text = usageText();
  // Each part is looked for by itself, so the wording between the parts may change freely.
  // "QN_MSGBOX " ends with a space so that the longer name QN_MSGBOX_LOG cannot satisfy it.
  for (std::string_view part :
       {"A1.dbf to A255.dbf in the current folder", "//INFO", "//BUILD", "//STDERR:n",
        "QN_TR_OUTPUT", "QN_TR_LEVEL", "QN_MSGBOX ", "QN_MSGBOX_LOG", ("tablecount " QN_VERSION),
        "usage error\n(exit status 2)", "Exit status:\n  0 ", "\n  1 ", "\n  2 ",
        "\n  129, 130, 138, 140, 142, 143\n"})
    EXPECT_NE(text.find(part), std::string_view::npos) << part;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("--version"), std::string_view::npos);
  // QN_VERSION is a string literal that the compiler joins with its neighbours, so this compares
  // the whole version text, LF included.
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

// A platform with a console whose writes are kept here, not made.
class CapturingPlatform : public UsagePlatform {
 public:
  explicit CapturingPlatform(platform::Platform& inner) : UsagePlatform(inner, true) {}
  // Reports all `count` bytes as written, so a caller needs no second write for a rest. It does
  // not call the base class, and so these writes are missing from this object's own calls().
  // `done` is written unchecked and must not be null.
  bool writeFile(platform::OsHandle handle, const void* buffer, std::uint32_t count,
                 std::uint32_t* done) override {
    writtenTo = handle;
    written.append(static_cast<const char*>(buffer), count);
    *done = count;
    return true;
  }

  // The handle of the latest write, kInvalidHandle until there is one; `written` instead gathers
  // the bytes of all writes.
  platform::OsHandle writtenTo = platform::kInvalidHandle;
  std::string written;
};

// The text shown on `platform`.
bool showTextOn(platform::Platform& platform, TextRequest request = TextRequest::kUsage) {
  return showText(platform, request);
}

TEST(Usage, GoesToTheStandardOutputWhereThereIsAConsole) {
  platform::SystemPlatform system;
  CapturingPlatform kept(system);
  // Two layers are needed: the outer one lists each write and hands it on, and the inner one keeps
  // its bytes but does not list it.
  UsagePlatform fault(kept, true);
  EXPECT_TRUE(showTextOn(fault));
  EXPECT_TRUE(fault.boxes().empty());
  // The text may arrive in several writes, so their byte counts are added up before they are
  // compared with its size.
  std::int64_t written = 0;
  for (const auto& call : fault.calls()) {
    // Any other call, such as one that opens a file, ends the test here.
    ASSERT_TRUE(call.call == Call::kGetStdHandle || call.call == Call::kWriteFile)
        << platform::callName(call.call);
    if (call.call == Call::kWriteFile) {
      EXPECT_EQ(call.handle, system.getStdHandle(platform::StdStream::kOutput));
      written += call.b;
    }
  }
  EXPECT_EQ(written, static_cast<std::int64_t>(usageText().size()));
  EXPECT_EQ(kept.written, usageText());
}

TEST(Usage, IsOneInformationBoxWhereThereIsNoConsole) {
  for (const auto& [request, text] : {std::pair{TextRequest::kUsage, usageText()},
                                      std::pair{TextRequest::kVersion, versionText()}}) {
    platform::SystemPlatform system;
    UsagePlatform fault(system, false);
    // A nonzero answer stands for a box that was shown, and 0, used further down, for one that was
    // not.
    fault.setMessageBoxAnswer(1);
    EXPECT_TRUE(showTextOn(fault, request));
    // An assertion and not an expectation, because the next lines read element 0.
    ASSERT_EQ(fault.boxes().size(), 1u);
    EXPECT_EQ(fault.boxes()[0].title, "tablecount");
    EXPECT_EQ(fault.boxes()[0].text, text);
    EXPECT_EQ(fault.boxes()[0].style, platform::kMbIconInformation);
    // A box that is not shown is written on the standard error stream in
    // its place by the platform: the text is shown all the same.
    fault.setMessageBoxAnswer(0);
    EXPECT_TRUE(showTextOn(fault, request));
    // The count goes from 1 to 2: the second box was asked for although it was not shown.
    EXPECT_EQ(fault.boxes().size(), 2u);
  }
}

TEST(Usage, TheUsageErrorNamesTheWordSafelyAndPointsToHelp) {
  // The word with control bytes is built with its length, 9, because the NUL inside would
  // otherwise end it early. The last word is "-" and 63 letters, exactly 64 bytes, and so appears
  // whole and without dots.
  const struct {
    std::string word;
    std::string shown;
  } cases[] = {
      {"--hlep", "--hlep"},
      {"-", "-"},
      {"-a'b\\c", "-a'b\\c"},
      {std::string("-\x1b[2J\t\0\x7f\xe9", 9), "-\\x1B[2J\\x09\\x00\\x7F\\xE9"},
      {"-" + std::string(63, 'x'), "-" + std::string(63, 'x')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(usageErrorText(c.word), "tablecount: unknown option '" + c.shown +
                                          "'\nTry 'tablecount --help' for the usage.\n")
        << c.word;
  }
  // This word has 102 bytes; the first 64, "--" and 62 letters, are shown and the dots follow.
  const std::string longWord = "--" + std::string(100, 'y');
  EXPECT_EQ(usageErrorText(longWord), "tablecount: unknown option '" + longWord.substr(0, 64) +
                                          "...'\nTry 'tablecount --help' for the usage.\n");
}

// On POSIX the usage error goes to the standard error stream and nowhere
// else; on Windows it is one stop box. Neither opens a file.
TEST(Usage, TheUsageErrorGoesToTheStandardErrorOrIntoOneStopBox) {
  const std::string text = usageErrorText("--bogus");
  {
    platform::SystemPlatform system;
    CapturingPlatform fault(system);
    // The leading spaces and the words after the first must not reach the message, which is
    // compared with the one for "--bogus" alone.
    showUsageError(fault, "  --bogus //INFO more");
    EXPECT_EQ(fault.written, text);
    EXPECT_EQ(fault.writtenTo, system.getStdHandle(platform::StdStream::kError));
    EXPECT_TRUE(fault.boxes().empty());
    // The write itself is not listed, since CapturingPlatform keeps it, so asking for the stream's
    // handle is all that may appear.
    for (const auto& call : fault.calls())
      EXPECT_EQ(call.call, Call::kGetStdHandle) << platform::callName(call.call);
  }
  platform::SystemPlatform system;
  UsagePlatform fault(system, false);
  fault.setMessageBoxAnswer(1);
  showUsageError(fault, "--bogus");
  ASSERT_EQ(fault.boxes().size(), 1u);
  EXPECT_EQ(fault.boxes()[0].title, "tablecount");
  EXPECT_EQ(fault.boxes()[0].text, text);
  EXPECT_EQ(fault.boxes()[0].style, platform::kMbIconHand);
  // Without a console not even a standard handle is asked for.
  for (const auto& call : fault.calls()) EXPECT_EQ(call.call, Call::kMessageBox);
}

// With a console a failed write makes showText return false, whereas a box that could not be shown
// still counts as success.
TEST(Usage, AFailedWriteIsAFailure) {
  platform::SystemPlatform system;
  UsagePlatform fault(system, true);
  fault.failCall(Call::kWriteFile, 1, platform::Win32Error::kInvalidHandle);
  EXPECT_FALSE(showTextOn(fault));
}

}  // namespace
}  // namespace qn::driver
