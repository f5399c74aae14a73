#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "testing/fault_platform.h"
#include "testing/temp_dir.h"

namespace qn::platform {
namespace {

// A temporary folder for one test, with the full names of files in it.
class TempFolder {
 public:
  std::string file(const char* name) const { return (dir_.path() / name).string(); }

 private:
  test_support::TempDir dir_;
};

std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets an environment variable for the time of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    SetEnvironmentVariableA(name, value);
  }
  ~ScopedEnv() { SetEnvironmentVariableA(name_, nullptr); }

 private:
  const char* name_;
};

class Win32PlatformTest : public ::testing::Test {
 protected:
  OsHandle create(const std::string& name) {
    return os.createFile(name.c_str(), kAccessRead | kAccessWrite, kShareRead | kShareWrite,
                         Disposition::kCreateAlways, kAttrNormal, true);
  }
  OsHandle open(const std::string& name, std::uint32_t share = kShareRead | kShareWrite) {
    return os.createFile(name.c_str(), kAccessRead | kAccessWrite, share,
                         Disposition::kOpenExisting, 0, true);
  }

  TempFolder dir;
  Win32Platform os;
};

TEST_F(Win32PlatformTest, WritesReadsSeeksAndCutsAFile) {
  const std::string name = dir.file("t.dbf");
  const OsHandle h = create(name);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_EQ(os.getFileType(h), FileType::kDisk);
  std::uint32_t done = 0;
  ASSERT_TRUE(os.writeFile(h, "abcdefgh", 8, &done));
  EXPECT_EQ(done, 8u);

  std::uint32_t position = 99;
  ASSERT_TRUE(os.setFilePointer(h, -3, MoveMethod::kCurrent, &position));
  EXPECT_EQ(position, 5u);
  char buffer[16] = {};
  ASSERT_TRUE(os.readFile(h, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "fgh");
  ASSERT_TRUE(os.readFile(h, buffer, sizeof buffer, &done));
  EXPECT_EQ(done, 0u) << "at the end a read delivers nothing";

  ASSERT_TRUE(os.setFilePointer(h, 2, MoveMethod::kBegin, &position));
  ASSERT_TRUE(os.setEndOfFile(h));
  std::uint32_t size = 0;
  ASSERT_TRUE(os.getFileSize(h, &size));
  EXPECT_EQ(size, 2u);
  ASSERT_TRUE(os.setFilePointer(h, 0, MoveMethod::kEnd, &position));
  EXPECT_EQ(position, 2u);

  // A position before the start fails and leaves the file where it was.
  EXPECT_FALSE(os.setFilePointer(h, -10, MoveMethod::kBegin, &position));
  EXPECT_NE(os.lastError(), 0u);
  ASSERT_TRUE(os.setFilePointer(h, 0, MoveMethod::kCurrent, &position));
  EXPECT_EQ(position, 2u);

  ASSERT_TRUE(os.closeHandle(h));
  EXPECT_EQ(contents(name), "ab");
  EXPECT_EQ(os.getFileAttributes(name.c_str()) & kAttrDirectory, 0u);
}

TEST_F(Win32PlatformTest, CreateAlwaysTruncatesAndReadOnlyAttributeSticks) {
  const std::string name = dir.file("old.dbf");
  std::ofstream(name, std::ios::binary) << "old content";
  OsHandle h = create(name);
  ASSERT_NE(h, kInvalidHandle);
  ASSERT_TRUE(os.closeHandle(h));
  EXPECT_EQ(contents(name), "");

  const std::string locked = dir.file("ro.dbf");
  h = os.createFile(locked.c_str(), kAccessRead | kAccessWrite, kShareRead | kShareWrite,
                    Disposition::kCreateAlways, kAttrReadOnly, true);
  ASSERT_NE(h, kInvalidHandle);
  ASSERT_TRUE(os.closeHandle(h));
  EXPECT_NE(os.getFileAttributes(locked.c_str()) & kAttrReadOnly, 0u);
  // A read-only file is neither written, truncated nor deleted, but read.
  EXPECT_EQ(open(locked), kInvalidHandle);
  EXPECT_EQ(os.lastError(), Win32Error::kAccessDenied);
  EXPECT_EQ(create(locked), kInvalidHandle);
  EXPECT_EQ(os.lastError(), Win32Error::kAccessDenied);
  EXPECT_FALSE(os.deleteFile(locked.c_str()));
  EXPECT_EQ(os.lastError(), Win32Error::kAccessDenied);
  const OsHandle reader = os.createFile(locked.c_str(), kAccessRead, kShareRead | kShareWrite,
                                        Disposition::kOpenExisting, 0, true);
  ASSERT_NE(reader, kInvalidHandle);
  ASSERT_TRUE(os.closeHandle(reader));
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32PlatformTest, CreateNewAndReplacingRename) {
  const std::string a = dir.file("a.txt");
  const std::string b = dir.file("b.txt");
  OsHandle h = os.createFile(a.c_str(), kAccessRead | kAccessWrite, 0, Disposition::kCreateNew,
                             kAttrNormal, false);
  ASSERT_NE(h, kInvalidHandle);
  std::uint32_t done = 0;
  EXPECT_TRUE(os.writeFile(h, "new", 3, &done));
  EXPECT_TRUE(os.closeHandle(h));
  EXPECT_EQ(os.createFile(a.c_str(), kAccessRead | kAccessWrite, 0, Disposition::kCreateNew,
                          kAttrNormal, false),
            kInvalidHandle);
  EXPECT_EQ(os.lastError(), Win32Error::kFileExists);

  std::ofstream(b, std::ios::binary) << "old";
  EXPECT_FALSE(os.moveFile(a.c_str(), b.c_str()));
  EXPECT_TRUE(os.replaceFile(a.c_str(), b.c_str()));
  EXPECT_EQ(contents(b), "new");
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(os.replaceFile(a.c_str(), b.c_str()));
  EXPECT_EQ(os.lastError(), Win32Error::kFileNotFound);
  EXPECT_EQ(contents(b), "new");
}

// A create empties only a file that is the name's own: a file with another
// name besides (a hard link) is left whole and the create fails, as for a
// link; the name itself can still be erased, and then made anew.
TEST_F(Win32PlatformTest, ACreateLeavesAFileOfSeveralNamesWhole) {
  const std::string kept = dir.file("kept.txt");
  const std::string other = dir.file("A1.dbf");
  std::ofstream(kept, std::ios::binary) << "kept";
  ASSERT_TRUE(CreateHardLinkA(other.c_str(), kept.c_str(), nullptr));
  // Both names name one file, which has two.
  FileIdentity named;
  ASSERT_TRUE(os.nameIdentity(other.c_str(), &named));
  EXPECT_EQ(named.links, 2u);
  const OsHandle reader = os.createFile(kept.c_str(), kAccessRead, kShareRead | kShareWrite,
                                        Disposition::kOpenExisting, 0, false);
  ASSERT_NE(reader, kInvalidHandle);
  FileIdentity held;
  ASSERT_TRUE(os.fileIdentity(reader, &held));
  EXPECT_TRUE(sameFile(named, held));
  ASSERT_TRUE(os.closeHandle(reader));
  EXPECT_EQ(create(other), kInvalidHandle);
  EXPECT_EQ(os.lastError(), Win32Error::kAccessDenied);
  EXPECT_EQ(contents(kept), "kept");
  ASSERT_TRUE(os.deleteFile(other.c_str()));
  EXPECT_EQ(contents(kept), "kept");
  const OsHandle made = create(other);
  ASSERT_NE(made, kInvalidHandle);
  ASSERT_TRUE(os.closeHandle(made));
  EXPECT_EQ(contents(kept), "kept");
}

// CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL refuses a hidden or a system file
// (access denied), and so does the create that stands for it.
TEST_F(Win32PlatformTest, ACreateRefusesAHiddenOrASystemFile) {
  for (const DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    const std::string name = dir.file(attribute == FILE_ATTRIBUTE_HIDDEN ? "h.dbf" : "s.dbf");
    std::ofstream(name, std::ios::binary) << "kept";
    ASSERT_TRUE(SetFileAttributesA(name.c_str(), attribute));
    EXPECT_EQ(create(name), kInvalidHandle) << attribute;
    EXPECT_EQ(os.lastError(), Win32Error::kAccessDenied);
    EXPECT_EQ(contents(name), "kept");
    SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A folder named with a separator at its end is that folder, to remove and
// to move.
TEST_F(Win32PlatformTest, AFolderNamedWithASeparatorAtItsEnd) {
  ASSERT_TRUE(os.createDirectory(dir.file("d").c_str()));
  EXPECT_TRUE(os.removeDirectory(dir.file("d\\").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.file("d")));
  ASSERT_TRUE(os.createDirectory(dir.file("e").c_str()));
  EXPECT_TRUE(os.moveFile(dir.file("e/").c_str(), dir.file("f").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("f")));
  EXPECT_TRUE(os.removeDirectory(dir.file("f/").c_str()));
}

// A replace refuses a read-only file at the target, as an erase does.
TEST_F(Win32PlatformTest, AReplaceRefusesAReadOnlyTarget) {
  const std::string from = dir.file("new.log");
  const std::string to = dir.file("old.log");
  std::ofstream(from, std::ios::binary) << "new";
  std::ofstream(to, std::ios::binary) << "old";
  ASSERT_TRUE(SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(os.replaceFile(from.c_str(), to.c_str()));
  EXPECT_EQ(os.lastError(), Win32Error::kAccessDenied);
  EXPECT_EQ(contents(to), "old");
  EXPECT_EQ(contents(from), "new");
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(os.replaceFile(from.c_str(), to.c_str()));
  EXPECT_EQ(contents(to), "new");
}

// An erase while another holds the file open with FILE_SHARE_DELETE (an
// indexer, a scanner) succeeds, and the name is free for the table made
// next: on Windows 10 the name goes at once (FILE_DISPOSITION_FLAG_POSIX_SEMANTICS);
// wine, which has no such flag, lets the name be made again all the same.
TEST_F(Win32PlatformTest, AnEraseWhileAnotherHoldsTheFileWithDeleteSharing) {
  const std::string name = dir.file("held.dbf");
  std::ofstream(name, std::ios::binary) << "old";
  const HANDLE holder = CreateFileA(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(os.deleteFile(name.c_str()));
  const OsHandle made = create(name);
  EXPECT_NE(made, kInvalidHandle) << os.lastError();
  if (made != kInvalidHandle) os.closeHandle(made);
  CloseHandle(holder);
}

TEST_F(Win32PlatformTest, FailuresLeaveTheirWin32ErrorNumber) {
  const std::string missing = dir.file("missing.dbf");
  EXPECT_EQ(open(missing), kInvalidHandle);
  EXPECT_EQ(os.lastError(), Win32Error::kFileNotFound);
  EXPECT_EQ(os.getFileAttributes(missing.c_str()), kInvalidAttributes);
  EXPECT_FALSE(os.deleteFile(missing.c_str()));
  EXPECT_EQ(os.lastError(), Win32Error::kFileNotFound);
  EXPECT_FALSE(os.moveFile(missing.c_str(), dir.file("b.dbf").c_str()));
  EXPECT_EQ(os.lastError(), Win32Error::kFileNotFound);

  EXPECT_EQ(open(dir.file("no-such-folder\\x.dbf")), kInvalidHandle);
  EXPECT_EQ(os.lastError(), Win32Error::kPathNotFound);
  const std::string here = dir.file("here.dbf");
  ASSERT_TRUE(os.closeHandle(create(here)));
  EXPECT_FALSE(os.moveFile(here.c_str(), dir.file("no-such-folder\\x.dbf").c_str()));
  EXPECT_EQ(os.lastError(), Win32Error::kPathNotFound);

  for (const char* wild : {"a*.dbf", "a?.dbf"}) {
    EXPECT_EQ(create(dir.file(wild)), kInvalidHandle) << wild;
    EXPECT_EQ(os.lastError(), Win32Error::kInvalidName) << wild;
    EXPECT_EQ(os.getFileAttributes(dir.file(wild).c_str()), kInvalidAttributes) << wild;
  }

  // Not a handle of this process (-1 would be the process itself).
  const OsHandle bogus = 0x7ff0;
  std::uint32_t done = 0;
  char byte = 0;
  EXPECT_FALSE(os.readFile(bogus, &byte, 1, &done));
  EXPECT_EQ(os.lastError(), Win32Error::kInvalidHandle);
  EXPECT_FALSE(os.closeHandle(bogus));
  EXPECT_EQ(os.lastError(), Win32Error::kInvalidHandle);
}

// The words for a number are the system's, as one line without its full
// stop; a number the system has no words for is named as such.
TEST_F(Win32PlatformTest, ErrorTextsAreTheSystemsWords) {
  for (const std::uint32_t error : {Win32Error::kFileNotFound, Win32Error::kPathNotFound,
                                    Win32Error::kDiskFull, Win32Error::kFilenameTooLong}) {
    const std::string text = os.errorText(error);
    ASSERT_FALSE(text.empty()) << error;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_NE(text, "error " + std::to_string(error));
  }
  EXPECT_EQ(os.errorText(0x20000001u), "error 536870913");
}

TEST_F(Win32PlatformTest, DirectoriesAndBothSeparatorsAreSeen) {
  const std::string sub = dir.file("sub");
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  EXPECT_NE(os.getFileAttributes(sub.c_str()) & kAttrDirectory, 0u);
  const OsHandle h = create(sub + "/inner.dbf");
  ASSERT_NE(h, kInvalidHandle);
  ASSERT_TRUE(os.closeHandle(h));
  EXPECT_NE(os.getFileAttributes((sub + "\\inner.dbf").c_str()), kInvalidAttributes);
  ASSERT_TRUE(os.moveFile((sub + "\\inner.dbf").c_str(), (sub + "/moved.dbf").c_str()));
  EXPECT_FALSE(os.moveFile(sub.c_str(), (sub + "/moved.dbf").c_str())) << "no file is replaced";
  EXPECT_EQ(os.lastError(), Win32Error::kAlreadyExists);
  ASSERT_TRUE(os.deleteFile((sub + "\\moved.dbf").c_str()));
  EXPECT_EQ(os.getFileAttributes((sub + "/moved.dbf").c_str()), kInvalidAttributes);
}

TEST_F(Win32PlatformTest, LocksAndSharingKeepOtherOpensOut) {
  const std::string name = dir.file("shared.dbf");
  const OsHandle first = create(name);
  ASSERT_NE(first, kInvalidHandle);
  std::uint32_t done = 0;
  ASSERT_TRUE(os.writeFile(first, "0123456789", 10, &done));
  const OsHandle second = open(name);
  ASSERT_NE(second, kInvalidHandle);

  ASSERT_TRUE(os.lockFile(first, 2, 0, 4, 0));
  EXPECT_FALSE(os.lockFile(second, 3, 0, 1, 0));
  EXPECT_EQ(os.lastError(), Win32Error::kLockViolation);
  ASSERT_TRUE(os.unlockFile(first, 2, 0, 4, 0));
  EXPECT_TRUE(os.lockFile(second, 3, 0, 1, 0));
  EXPECT_TRUE(os.unlockFile(second, 3, 0, 1, 0));
  EXPECT_FALSE(os.unlockFile(second, 3, 0, 1, 0)) << "nothing is locked there any more";

  ASSERT_TRUE(os.closeHandle(second));
  ASSERT_TRUE(os.closeHandle(first));
  const OsHandle alone = open(name, 0);
  ASSERT_NE(alone, kInvalidHandle);
  EXPECT_EQ(open(name), kInvalidHandle);
  EXPECT_EQ(os.lastError(), Win32Error::kSharingViolation);
  ASSERT_TRUE(os.closeHandle(alone));
}

// The behaviour the POSIX platform copies: locks are exclusive through
// read-only handles and through the same handle, and only a locked range is
// unlocked.
TEST_F(Win32PlatformTest, LocksAreExclusiveWhateverTheAccess) {
  const std::string name = dir.file("locks.dbf");
  std::ofstream(name, std::ios::binary) << "0123456789";
  const auto reader = [&] {
    return os.createFile(name.c_str(), kAccessRead, kShareRead | kShareWrite,
                         Disposition::kOpenExisting, 0, true);
  };
  const OsHandle first = reader();
  const OsHandle second = reader();
  ASSERT_NE(first, kInvalidHandle);
  ASSERT_NE(second, kInvalidHandle);
  ASSERT_TRUE(os.lockFile(first, 0, 0, 4, 0));
  for (const OsHandle h : {first, second}) {
    EXPECT_FALSE(os.lockFile(h, 2, 0, 4, 0));
    EXPECT_EQ(os.lastError(), Win32Error::kLockViolation);
  }
  EXPECT_FALSE(os.unlockFile(second, 0, 0, 4, 0));
  EXPECT_EQ(os.lastError(), Win32Error::kNotLocked);
  EXPECT_FALSE(os.unlockFile(first, 0, 0, 2, 0));
  EXPECT_EQ(os.lastError(), Win32Error::kNotLocked);
  EXPECT_TRUE(os.unlockFile(first, 0, 0, 4, 0));
  EXPECT_TRUE(os.lockFile(second, 2, 0, 4, 0));
  ASSERT_TRUE(os.closeHandle(first));
  ASSERT_TRUE(os.closeHandle(second));
}

// What is no disk file: a directory does not open, a named pipe is a pipe.
TEST_F(Win32PlatformTest, DirectoriesDoNotOpenAndPipesAreNoDiskFiles) {
  const std::string sub = dir.file("sub.dbf");
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  EXPECT_EQ(open(sub), kInvalidHandle);
  EXPECT_EQ(os.lastError(), Win32Error::kAccessDenied);

  const std::string pipe = "\\\\.\\pipe\\qn-test-" + std::to_string(GetCurrentProcessId());
  const HANDLE server =
      CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const OsHandle client = open(pipe);
  ASSERT_NE(client, kInvalidHandle);
  EXPECT_EQ(os.getFileType(client), FileType::kPipe);
  ASSERT_TRUE(os.closeHandle(client));
  CloseHandle(server);
}

TEST_F(Win32PlatformTest, InheritableFlagAndDuplicateReachTheHandle) {
  const std::string name = dir.file("dup.dbf");
  for (const bool inheritable : {true, false}) {
    const OsHandle h =
        os.createFile(name.c_str(), kAccessRead | kAccessWrite, kShareRead | kShareWrite,
                      Disposition::kCreateAlways, kAttrNormal, inheritable);
    ASSERT_NE(h, kInvalidHandle);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags));
    EXPECT_EQ((flags & HANDLE_FLAG_INHERIT) != 0, inheritable);

    OsHandle copy = kInvalidHandle;
    ASSERT_TRUE(os.duplicateHandle(h, &copy));
    EXPECT_NE(copy, h);
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(copy), &flags));
    EXPECT_NE(flags & HANDLE_FLAG_INHERIT, 0u) << "a duplicate is always inheritable";
    std::uint32_t done = 0;
    ASSERT_TRUE(os.writeFile(copy, "xy", 2, &done)) << "same access as the original";
    ASSERT_TRUE(os.closeHandle(copy));
    ASSERT_TRUE(os.closeHandle(h));
    EXPECT_EQ(contents(name), "xy");
  }
  OsHandle copy = 0;
  EXPECT_FALSE(os.duplicateHandle(0x7ff0, &copy));
  EXPECT_EQ(os.lastError(), Win32Error::kInvalidHandle);
}

TEST_F(Win32PlatformTest, ProcessFacts) {
  EXPECT_EQ(os.setHandleCount(200), 200u);
  const std::string self = os.moduleFileName();
  EXPECT_NE(os.getFileAttributes(self.c_str()), kInvalidAttributes) << self;
  EXPECT_EQ(self.substr(self.size() - 4), ".exe");

  // The local time is the system's for the same moment, whatever the
  // machine's clock says: between what GetLocalTime gives before and after.
  auto fields = [](WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    return std::array<WORD, 6>{y, mo, d, h, mi, s};
  };
  SYSTEMTIME before;
  GetLocalTime(&before);
  const LocalTime now = os.localTime();
  SYSTEMTIME after;
  GetLocalTime(&after);
  const auto seen = fields(now.year, now.month, now.day, now.hour, now.minute, now.second);
  EXPECT_LE(fields(before.wYear, before.wMonth, before.wDay, before.wHour, before.wMinute,
                   before.wSecond),
            seen);
  EXPECT_LE(seen, fields(after.wYear, after.wMonth, after.wDay, after.wHour, after.wMinute,
                         after.wSecond));

  {
    ScopedEnv set("QN_TEST_VALUE", "some value");
    EXPECT_EQ(os.getEnv("QN_TEST_VALUE"), "some value");
    const std::string longValue(1000, 'v');
    ScopedEnv setLong("QN_TEST_LONG", longValue.c_str());
    EXPECT_EQ(os.getEnv("QN_TEST_LONG"), longValue);
  }
  EXPECT_EQ(os.getEnv("QN_TEST_VALUE"), std::nullopt);
  EXPECT_EQ(os.systemName().rfind("Windows", 0), 0u);
  EXPECT_GT(os.availableMemory(), 0u);
}

// Wine's own call that tells the Unix path of a Windows name; there only.
using UnixNameCall = char*(__cdecl*)(const wchar_t*);

UnixNameCall wineUnixName() {
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<UnixNameCall>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
}

// Runs a shell command under wine, which starts a Unix program like any
// other but cannot wait for one: the command makes `marker` (a Windows name)
// when it is done. True when it did so within half a minute.
bool runUnix(const std::string& command, const std::string& marker, const std::string& unixMarker) {
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  std::string line = "sh -c \"" + command + " && touch '" + unixMarker + "'\"";
  if (!CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int waited = 0; waited < 3000; ++waited) {
    if (GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
      DeleteFileA(marker.c_str());
      return true;
    }
    Sleep(10);
  }
  return false;
}

// A folder with symbolic links in it, made as a user makes them: under wine
// with the Unix ln (wine has no call that makes a Unix link), on Windows with
// CreateSymbolicLinkA. Beside it, "outside", holds what the links lead to.
class LinkFolder {
 public:
  LinkFolder() {
    root_ = dir_.file("links");
    std::filesystem::create_directories(root_ + "\\folder");
    std::filesystem::create_directories(root_ + "\\outside\\empty");
    std::ofstream(outside("victim.txt"), std::ios::binary) << "victim";
    std::ofstream(folder("R.dbf"), std::ios::binary) << "real";
  }
  ~LinkFolder() {
    // The Windows way of removing the tree would act on what the links lead
    // to under wine; the Unix rm removes the links themselves.
    if (const auto unix = unixName(root_)) unixCommand("rm -rf '" + *unix + "'");
  }
  LinkFolder(const LinkFolder&) = delete;
  LinkFolder& operator=(const LinkFolder&) = delete;

  std::string folder(const char* name) const { return root_ + "\\folder\\" + name; }
  std::string outside(const char* name) const { return root_ + "\\outside\\" + name; }

  // Makes folder\NAME a link to TARGET, a path relative to the folder with
  // "/" between its parts. False when no link can be made here.
  bool link(const char* name, const char* target, bool directory = false) const {
    const std::string at = folder(name);
    if (wineUnixName() != nullptr) {
      const auto unix = unixName(at);
      return unix && unixCommand(std::string("ln -s '") + target + "' '" + *unix + "'");
    }
    std::string windowsTarget = target;
    for (char& c : windowsTarget)
      if (c == '/') c = '\\';
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                        (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    return CreateSymbolicLinkA(at.c_str(), windowsTarget.c_str(), flags) != FALSE;
  }

  // The names in "outside", in order.
  std::vector<std::string> outsideNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "\\outside"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  bool unixCommand(const std::string& command) const {
    const std::string marker = dir_.file("done");
    const auto unixMarker = unixName(marker);
    return unixMarker && runUnix(command, marker, *unixMarker);
  }

  static std::optional<std::string> unixName(const std::string& name) {
    const UnixNameCall call = wineUnixName();
    if (call == nullptr) return std::nullopt;
    const std::wstring wide(name.begin(), name.end());
    char* unix = call(wide.c_str());
    if (unix == nullptr) return std::nullopt;
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
  }

  TempFolder dir_;
  std::string root_;
};

class Win32PlatformLinkTest : public Win32PlatformTest {
 protected:
  void SetUp() override {
    // Under wine a link can always be made; Windows may not allow it.
    const bool made = links.link("A5.dbf", "../outside/victim.txt") &&
                      links.link("A6.dbf", "../outside/none.dbf") && links.link("L.dbf", "R.dbf") &&
                      links.link("D", "../outside/empty", true);
    if (wineUnixName() != nullptr) {
      ASSERT_TRUE(made);
    }
    if (!made) GTEST_SKIP() << "no symbolic link can be made here";
  }

  // Nothing outside the folder changed.
  void expectOutsideUntouched() {
    EXPECT_EQ(links.outsideNames(), (std::vector<std::string>{"empty", "victim.txt"}));
    EXPECT_EQ(contents(links.outside("victim.txt")), "victim");
    EXPECT_TRUE(std::filesystem::is_directory(links.outside("empty")));
    EXPECT_EQ(contents(links.folder("R.dbf")), "real");
  }

  LinkFolder links;
};

// A link is never erased, emptied, made or renamed through: each call either
// acts on the link itself (Windows) or fails (wine, where no call can have the
// link itself), and nothing it leads to changes. Under wine an erase or a
// rename of a link fails with kAccessDenied, or kFileNotFound for a link to
// nowhere, which wine cannot open at all; a create fails with kAccessDenied.
TEST_F(Win32PlatformLinkTest, NothingIsErasedOrMadeThroughALink) {
  const bool underWine = wineUnixName() != nullptr;
  const auto refusedOrDone = [&](bool ok, std::uint32_t error, const std::string& what) {
    if (underWine) {
      EXPECT_FALSE(ok) << what;
      EXPECT_EQ(os.lastError(), error) << what;
    }
    expectOutsideUntouched();
  };
  const struct {
    const char* name;
    std::uint32_t goneError;  // of an erase or a rename under wine
  } cases[] = {
      {"A5.dbf", Win32Error::kAccessDenied},  // to a file outside
      {"A6.dbf", Win32Error::kFileNotFound},  // to nowhere
      {"L.dbf", Win32Error::kAccessDenied},   // to a file beside it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = links.folder(c.name);
    const OsHandle made = create(link);
    if (made != kInvalidHandle) os.closeHandle(made);
    refusedOrDone(made != kInvalidHandle, Win32Error::kAccessDenied, "create");
    const OsHandle fresh = os.createFile(link.c_str(), kAccessRead | kAccessWrite, 0,
                                         Disposition::kCreateNew, kAttrNormal, false);
    EXPECT_EQ(fresh, kInvalidHandle) << "the name exists";
    expectOutsideUntouched();
    refusedOrDone(os.moveFile(link.c_str(), links.folder("moved.dbf").c_str()), c.goneError,
                  "move");
    refusedOrDone(os.deleteFile(link.c_str()), c.goneError, "erase");
  }
  refusedOrDone(os.removeDirectory(links.folder("D").c_str()), Win32Error::kAccessDenied,
                "remove the folder");
  EXPECT_FALSE(os.deleteFile(links.folder("D").c_str()));
  expectOutsideUntouched();
}

// A link is followed where the call is meant to follow it: an open of what
// exists, a create for a name the user gave, and the folders on the way to a
// name.
TEST_F(Win32PlatformLinkTest, OpensAndFoldersOnTheWayFollowLinks) {
  for (const char* name : {"L.dbf", "A6.dbf"}) {
    const OsHandle made = os.createFile(links.folder(name).c_str(), kAccessRead | kAccessWrite,
                                        kShareRead | kShareWrite,
                                        Disposition::kCreateAlwaysThroughLink, kAttrNormal, true);
    ASSERT_NE(made, kInvalidHandle) << name;
    ASSERT_TRUE(os.closeHandle(made));
  }
  EXPECT_EQ(contents(links.folder("R.dbf")), "") << "emptied through the link";
  EXPECT_EQ(contents(links.outside("none.dbf")), "") << "made where the link led";

  const OsHandle reader = os.createFile(links.folder("A5.dbf").c_str(), kAccessRead, kShareRead,
                                        Disposition::kOpenExisting, 0, true);
  ASSERT_NE(reader, kInvalidHandle);
  char buffer[16] = {};
  std::uint32_t done = 0;
  ASSERT_TRUE(os.readFile(reader, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "victim");
  ASSERT_TRUE(os.closeHandle(reader));

  ASSERT_TRUE(links.link("through", "../outside/empty", true));
  const std::string inside = links.folder("through\\new.dbf");
  const OsHandle h = create(inside);
  ASSERT_NE(h, kInvalidHandle);
  ASSERT_TRUE(os.writeFile(h, "x", 1, &done));
  ASSERT_TRUE(os.closeHandle(h));
  EXPECT_EQ(contents(links.outside("empty\\new.dbf")), "x");
  ASSERT_TRUE(os.closeHandle(create(inside)));
  EXPECT_EQ(contents(links.outside("empty\\new.dbf")), "");
  ASSERT_TRUE(os.moveFile(inside.c_str(), links.folder("through\\moved.dbf").c_str()));
  ASSERT_TRUE(os.deleteFile(links.folder("through\\moved.dbf").c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(links.outside("empty")));
}

// A name may differ from its entry in letter case; a link that differs from
// its target only in case is still a link.
TEST_F(Win32PlatformLinkTest, LetterCaseIsNotIdentity) {
  ASSERT_TRUE(os.closeHandle(create(links.folder("r.DBF"))));
  EXPECT_EQ(contents(links.folder("R.dbf")), "");
  ASSERT_TRUE(links.link("upper.dbf", "UPPER.dbf"));
  std::ofstream(links.folder("UPPER.dbf"), std::ios::binary) << "kept";
  EXPECT_EQ(create(links.folder("upper.dbf")), kInvalidHandle);
  EXPECT_FALSE(os.deleteFile(links.folder("upper.dbf").c_str()));
  EXPECT_EQ(contents(links.folder("UPPER.dbf")), "kept");
  ASSERT_TRUE(os.deleteFile(links.folder("R.DBF").c_str()));
  EXPECT_FALSE(std::filesystem::exists(links.folder("R.dbf")));
}

// A link planted at a table's name between its erase and its create, as
// another process may plant one, symbolic or hard: the create fails and
// nothing the link leads to, or the file's other name, is emptied.
TEST_F(Win32PlatformLinkTest, ALinkPlantedBeforeTheCreateIsNeverWrittenThrough) {
  FaultPlatform fault(os);
  const struct {
    const char* name;
    bool hard;
  } cases[] = {{"P1.dbf", false}, {"P2.dbf", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string table = links.folder(c.name);
    fault.beforeCall(Call::kCreateFile, 1, [&] {
      if (c.hard)
        ASSERT_TRUE(CreateHardLinkA(table.c_str(), links.outside("victim.txt").c_str(), nullptr));
      else
        ASSERT_TRUE(links.link(c.name, "../outside/victim.txt"));
    });
    const OsHandle made =
        fault.createFile(table.c_str(), kAccessRead | kAccessWrite, kShareRead | kShareWrite,
                         Disposition::kCreateAlways, kAttrNormal, true);
    if (made != kInvalidHandle) fault.closeHandle(made);
    EXPECT_EQ(made, kInvalidHandle);
    EXPECT_EQ(fault.lastError(), Win32Error::kAccessDenied);
    expectOutsideUntouched();
  }
}

// The identity of a name is the name's own: the link's where the system
// opens a link as itself (Windows), none under wine, never that of what the
// link leads to.
TEST_F(Win32PlatformLinkTest, ANamesIdentityIsNeverThatOfALinksTarget) {
  const OsHandle reader =
      os.createFile(links.outside("victim.txt").c_str(), kAccessRead, kShareRead | kShareWrite,
                    Disposition::kOpenExisting, 0, false);
  ASSERT_NE(reader, kInvalidHandle);
  FileIdentity target;
  ASSERT_TRUE(os.fileIdentity(reader, &target));
  ASSERT_TRUE(os.closeHandle(reader));
  FileIdentity named;
  const bool told = os.nameIdentity(links.folder("A5.dbf").c_str(), &named);
  if (wineUnixName() != nullptr) {
    EXPECT_FALSE(told);
    EXPECT_EQ(os.lastError(), Win32Error::kAccessDenied);
  } else {
    ASSERT_TRUE(told);
    EXPECT_FALSE(sameFile(named, target));
  }
}

// A file renamed onto a link's name replaces the link, never what it leads to.
TEST_F(Win32PlatformLinkTest, ARenameReplacesALinkItself) {
  std::ofstream(links.folder("new.log"), std::ios::binary) << "report";
  ASSERT_TRUE(os.replaceFile(links.folder("new.log").c_str(), links.folder("A5.dbf").c_str()));
  EXPECT_EQ(contents(links.folder("A5.dbf")), "report");
  expectOutsideUntouched();
}

TEST(Win32PlatformBoxes, LogRecordsEveryBoxAndModesAnswer) {
  TempFolder dir;
  const std::string log = dir.file("boxes.log");
  std::ofstream(log, std::ios::binary) << "earlier line\n";
  {
    ScopedEnv mode("QN_MSGBOX", "ok");
    ScopedEnv logName("QN_MSGBOX_LOG", log.c_str());
    Win32Platform os;
    EXPECT_EQ(os.activeWindow(), 0) << "the program has no window of its own";
    EXPECT_EQ(os.messageBox(0, "1", "Information", kMbIconInformation), IDOK);
    EXPECT_EQ(os.messageBox(0, "line\rtwo \xe9", "Stop \"x\"", kMbIconHand), IDOK);
  }
  {
    // A box that is not shown is written on standard error instead.
    ScopedEnv mode("QN_MSGBOX", "none");
    ScopedEnv logName("QN_MSGBOX_LOG", log.c_str());
    const std::string told = dir.file("stderr.txt");
    const HANDLE file = CreateFileA(told.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    Win32Platform os;
    const int answer = os.messageBox(0, "2", "Information", kMbIconInformation);
    const int stopAnswer =
        os.messageBox(0, "Open error\rCalled from MAIN(27)\r", "Stop", kMbIconHand);
    SetStdHandle(STD_ERROR_HANDLE, standardError);
    CloseHandle(file);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(stopAnswer, 0);
    EXPECT_EQ(contents(told),
              "Information: 2\r\nStop:\r\n  Open error\r\n  Called from MAIN(27)\r\n");
  }
  {
    ScopedEnv mode("QN_MSGBOX", "ok");
    ScopedEnv logName("QN_MSGBOX_LOG", dir.file("no-such-folder\\boxes.log").c_str());
    Win32Platform os;
    EXPECT_EQ(os.messageBox(0, "3", "Information", kMbIconInformation), IDOK)
        << "a log that cannot be opened stops no box";
  }
  EXPECT_EQ(contents(log),
            "earlier line\n"
            "{\"title\": \"Information\", \"text\": \"1\", \"style\": 64}\n"
            "{\"title\": \"Stop \\\"x\\\"\", \"text\": \"line\\rtwo \\u00E9\", \"style\": 16}\n"
            "{\"title\": \"Information\", \"text\": \"2\", \"style\": 64}\n"
            "{\"title\": \"Stop\", \"text\": \"Open error\\rCalled from MAIN(27)\\r\", "
            "\"style\": 16}\n");
}

}  // namespace
}  // namespace qn::platform
