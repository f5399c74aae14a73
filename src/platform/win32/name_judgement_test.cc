#include "platform/win32/name_judgement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace qn::platform::win32 {
namespace {

constexpr std::uint32_t kArchive = 0x20;              // FILE_ATTRIBUTE_ARCHIVE
constexpr std::uint32_t kDirectory = 0x10;            // FILE_ATTRIBUTE_DIRECTORY
constexpr std::uint32_t kReparsePoint = 0x400;        // FILE_ATTRIBUTE_REPARSE_POINT
constexpr std::uint32_t kTagSymlink = 0xA000000C;     // IO_REPARSE_TAG_SYMLINK
constexpr std::uint32_t kTagMountPoint = 0xA0000003;  // IO_REPARSE_TAG_MOUNT_POINT
constexpr std::uint32_t kTagDedup = 0x80000013;       // IO_REPARSE_TAG_DEDUP
constexpr std::uint32_t kTagCloud = 0x9000001A;       // IO_REPARSE_TAG_CLOUD
constexpr std::uint32_t kInvalidFunction = 1;         // ERROR_INVALID_FUNCTION
constexpr std::uint32_t kAccessDenied = 5;            // ERROR_ACCESS_DENIED

// What the system answers about one handle; a path that is nothing is a
// call that fails with `error`.
struct Answers {
  bool wine = false;
  std::uint32_t attributes = kArchive;
  std::uint32_t tag = 0;
  std::uint32_t links = 1;
  std::optional<std::wstring> full;
  std::optional<std::wstring> final;
  std::optional<std::wstring> folderFinal;
  std::optional<std::wstring> entry;
  std::uint32_t error = kInvalidFunction;
};

class AnsweredCalls : public IdentityCalls {
 public:
  explicit AnsweredCalls(Answers answers) : answers_(std::move(answers)) {}

  bool isWine() override { return answers_.wine; }
  bool attributeTag(std::uint32_t* attributes, std::uint32_t* tag) override {
    *attributes = answers_.attributes;
    *tag = answers_.tag;
    return true;
  }
  bool linkCount(std::uint32_t* links) override {
    *links = answers_.links;
    return true;
  }
  std::optional<std::wstring> finalPath() override { return path(answers_.final); }
  std::optional<std::wstring> fullPath(const std::wstring&) override { return path(answers_.full); }
  std::optional<std::wstring> finalPathOfFolder(const std::wstring&) override {
    return path(answers_.folderFinal);
  }
  std::optional<std::wstring> entryName(const std::wstring&) override {
    return path(answers_.entry);
  }
  std::uint32_t lastError() override { return answers_.error; }

  int pathsAsked = 0;

 private:
  std::optional<std::wstring> path(const std::optional<std::wstring>& answer) {
    ++pathsAsked;
    return answer;
  }
  Answers answers_;
};

struct Case {
  const char* what;
  // The documentation page whose answer the case gives.
  const char* page;
  Answers answers;
  const wchar_t* name;
  Purpose purpose;
  bool itself;
  std::uint32_t error;
};

Answers onWindows(std::uint32_t attributes, std::uint32_t tag = 0, std::uint32_t links = 1) {
  Answers answers;
  answers.attributes = attributes;
  answers.tag = tag;
  answers.links = links;
  // Any path asked for fails, as on a RAM disk.
  return answers;
}

Answers underWine(const wchar_t* full, const wchar_t* final, const wchar_t* entry = nullptr) {
  Answers answers;
  answers.wine = true;
  answers.full = full;
  if (final) answers.final = final;
  if (entry) answers.entry = entry;
  return answers;
}

const Case kCases[] = {
    {"a plain file, on a drive whose path query fails with 1 (a RAM disk)",
     "GetFinalPathNameByHandleW function (fileapi.h)", onWindows(kArchive), L"A1.dbf",
     Purpose::kContents, true, 0},
    {"a symbolic link, for its contents", "IsReparseTagNameSurrogate macro (winnt.h)",
     onWindows(kArchive | kReparsePoint, kTagSymlink), L"A1.dbf", Purpose::kContents, false,
     kAccessDenied},
    {"a junction, for its contents", "Reparse Point Tags",
     onWindows(kDirectory | kReparsePoint, kTagMountPoint), L"A1.dbf", Purpose::kContents, false,
     kAccessDenied},
    {"a deduplicated file, a reparse point that is no name surrogate", "Reparse Point Tags",
     onWindows(kArchive | kReparsePoint, kTagDedup), L"A1.dbf", Purpose::kContents, true, 0},
    {"a cloud file placeholder, no name surrogate either", "Reparse Point Tags",
     onWindows(kArchive | kReparsePoint, kTagCloud), L"A1.dbf", Purpose::kContents, true, 0},
    {"a hard link: a file of two names, for its contents",
     "BY_HANDLE_FILE_INFORMATION structure (fileapi.h)", onWindows(kArchive, 0, 2), L"A1.dbf",
     Purpose::kContents, false, kAccessDenied},
    {"a symbolic link opened as itself, for its entry",
     "CreateFileA function (fileapi.h), FILE_FLAG_OPEN_REPARSE_POINT",
     onWindows(kArchive | kReparsePoint, kTagSymlink), L"A1.dbf", Purpose::kEntry, true, 0},
    {"a junction opened as itself, for its entry",
     "CreateFileA function (fileapi.h), FILE_FLAG_OPEN_REPARSE_POINT",
     onWindows(kDirectory | kReparsePoint, kTagMountPoint), L"sub", Purpose::kEntry, true, 0},
    {"a hard link, for its entry: one of its names goes", "DeleteFileA function (fileapi.h)",
     onWindows(kArchive, 0, 2), L"A1.dbf", Purpose::kEntry, true, 0},
    {"wine: the name's own file", "GetFinalPathNameByHandleW function (fileapi.h)",
     underWine(L"C:\\run\\A1.dbf", L"\\\\?\\C:\\run\\A1.dbf"), L"A1.dbf", Purpose::kContents, true,
     0},
    {"wine: a path query that fails is that failure, not a link",
     "GetFinalPathNameByHandleW function (fileapi.h)", underWine(L"C:\\run\\A1.dbf", nullptr),
     L"A1.dbf", Purpose::kContents, false, kInvalidFunction},
    {"wine: a link shown as the file it leads to", "GetFinalPathNameByHandleW function (fileapi.h)",
     underWine(L"C:\\run\\A5.dbf", L"\\\\?\\C:\\outside\\victim.dbf", L"A5.dbf"), L"A5.dbf",
     Purpose::kEntry, false, kAccessDenied},
    {"wine: a file on a share, answered with \\\\?\\UNC\\",
     "GetFinalPathNameByHandleW function (fileapi.h)",
     underWine(L"\\\\host\\share\\run\\A1.dbf", L"\\\\?\\UNC\\host\\share\\run\\A1.dbf"), L"A1.dbf",
     Purpose::kContents, true, 0},
    {"wine: a volume without a drive letter keeps its \\\\?\\Volume{} prefix",
     "Naming Files, Paths, and Namespaces",
     underWine(L"\\\\?\\Volume{5e2a}\\run\\A1.dbf", L"\\\\?\\Volume{5e2a}\\run\\A1.dbf"),
     L"\\\\?\\Volume{5e2a}\\run\\A1.dbf", Purpose::kContents, true, 0},
    {"wine: a folder with a separator at its end", "GetFullPathNameW function (fileapi.h)",
     underWine(L"C:\\run\\dir\\", L"\\\\?\\C:\\run\\dir"), L"dir\\", Purpose::kEntry, true, 0},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class JudgementTest : public ::testing::TestWithParam<Case> {};

TEST_P(JudgementTest, AnswersAsTheSystemSays) {
  const Case& c = GetParam();
  AnsweredCalls calls(c.answers);
  const Judgement judgement = judge(calls, c.name, c.purpose);
  EXPECT_EQ(judgement.itself, c.itself) << c.what << " (" << c.page << ")";
  EXPECT_EQ(judgement.error, c.error) << c.what << " (" << c.page << ")";
  // Windows is never asked for a path, which it cannot always give.
  if (!c.answers.wine) {
    EXPECT_EQ(calls.pathsAsked, 0) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JudgementTest, ::testing::ValuesIn(kCases));

// Wine: a folder on the way reached through a junction or a link is judged
// by that folder's own final path (GetFinalPathNameByHandleW function
// (fileapi.h)); the name's last part is the entry itself, not one that only
// matches it in another letter case (FindFirstFileW function (fileapi.h)).
TEST(JudgementOnWine, FolderOnTheWayAndLetterCase) {
  Answers through = underWine(L"C:\\j\\A1.dbf", L"\\\\?\\C:\\real\\A1.dbf");
  through.folderFinal = L"\\\\?\\C:\\real";
  AnsweredCalls folder(through);
  EXPECT_TRUE(judge(folder, L"j\\A1.dbf", Purpose::kContents).itself);

  through.folderFinal = L"\\\\?\\C:\\elsewhere";
  AnsweredCalls other(through);
  EXPECT_EQ(judge(other, L"j\\A1.dbf", Purpose::kContents).error, kAccessDenied);

  Answers cased = underWine(L"C:\\run\\a1.dbf", L"\\\\?\\C:\\RUN\\A1.dbf");
  cased.entry = L"A1.dbf";
  AnsweredCalls same(cased);
  EXPECT_TRUE(judge(same, L"a1.dbf", Purpose::kEntry).itself);

  // "A.dbf", a link to "a.dbf" beside it, on a file system that tells case.
  Answers link = underWine(L"C:\\run\\A.dbf", L"C:\\run\\a.dbf");
  link.entry = L"A.dbf";
  AnsweredCalls beside(link);
  EXPECT_EQ(judge(beside, L"A.dbf", Purpose::kEntry).error, kAccessDenied);
}

// Wine counts the names of a file as Windows does, so a hard link is no
// table's own file there either (BY_HANDLE_FILE_INFORMATION structure
// (fileapi.h)), whatever its path says.
TEST(JudgementOnWine, HardLinkIsNotTheNamesOwnFile) {
  Answers answers = underWine(L"C:\\run\\A1.dbf", L"C:\\run\\A1.dbf");
  answers.links = 3;
  AnsweredCalls calls(answers);
  EXPECT_EQ(judge(calls, L"A1.dbf", Purpose::kContents).error, kAccessDenied);
  EXPECT_TRUE(judge(calls, L"A1.dbf", Purpose::kEntry).itself);
}

// Naming Files, Paths, and Namespaces: "\\?\" before a drive or "UNC" has a
// form without it; before a volume's GUID it has none, and "\\.\" is the
// device namespace.
TEST(LongPrefix, OnlyADriveOrAShareLosesIt) {
  EXPECT_EQ(withoutLongPrefix(L"\\\\?\\C:\\x"), L"C:\\x");
  EXPECT_EQ(withoutLongPrefix(L"\\\\?\\c:"), L"c:");
  EXPECT_EQ(withoutLongPrefix(L"\\\\?\\UNC\\host\\share"), L"\\\\host\\share");
  EXPECT_EQ(withoutLongPrefix(L"\\\\?\\Volume{5e2a}\\x"), L"\\\\?\\Volume{5e2a}\\x");
  EXPECT_EQ(withoutLongPrefix(L"\\\\?\\CC:\\x"), L"\\\\?\\CC:\\x");
  EXPECT_EQ(withoutLongPrefix(L"C:\\x"), L"C:\\x");

  Answers device;
  device.full = L"\\\\.\\NUL";
  AnsweredCalls nul(device);
  EXPECT_TRUE(isDeviceName(nul, L"NUL"));
  device.full = L"C:\\run\\NULL";
  AnsweredCalls file(device);
  EXPECT_FALSE(isDeviceName(file, L"NULL"));
}

}  // namespace
}  // namespace qn::platform::win32
