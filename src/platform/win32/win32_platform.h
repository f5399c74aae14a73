// The platform on Windows: every call forwarded to KERNEL32 and USER32.
//
// Message boxes follow the environment setting QN_MSGBOX, read once when the
// platform is made: "auto" (the default) shows the real MessageBoxA, "ok"
// closes every box at once as if OK had been pressed (answer 1), "none" shows
// no box (answer 0); the values are compared without regard to letter case.
// A box that is not shown ("none", or a MessageBoxA that fails) is written on
// standard error instead (boxes/unshown_box.h). With QN_MSGBOX_LOG
// naming a file, every box is first recorded there as one JSON line (boxes/box_log_line.h), in
// every mode. That file is opened once, when the platform is made and so before anything else runs
// (made when missing, except in a run that only shows a text), appended to, and kept open to
// the end; it is not inherited by child
// processes and takes no slot of the program's own descriptor table. A log
// that cannot be opened, or whose write fails, is reported on standard
// error, once, and the boxes are then shown without being recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/boxes/box_mode.h"
#include "platform/platform.h"

namespace qn::platform {

// How the platform opens the box log that QN_MSGBOX_LOG names: made when it
// does not exist (a run), or only opened where it exists already, with no
// word when it cannot be (a run that only shows a text, which makes no file).
enum class BoxLogOpening { kCreate, kExistingOnly };

class Win32Platform : public Platform {
 public:
  // Reads the start-up information and the box settings and opens the box
  // log, if one is named, as `boxLog` says.
  explicit Win32Platform(BoxLogOpening boxLog = BoxLogOpening::kCreate);
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  OsHandle createFile(const char* name, std::uint32_t access, std::uint32_t share,
                      Disposition disposition, std::uint32_t attributes, bool inheritable) override;
  bool closeHandle(OsHandle handle) override;
  bool readFile(OsHandle handle, void* buffer, std::uint32_t count, std::uint32_t* done) override;
  bool writeFile(OsHandle handle, const void* buffer, std::uint32_t count,
                 std::uint32_t* done) override;
  bool setFilePointer(OsHandle handle, std::int32_t distance, MoveMethod method,
                      std::uint32_t* position) override;
  bool setEndOfFile(OsHandle handle) override;
  bool getFileSize(OsHandle handle, std::uint32_t* size) override;
  FileType getFileType(OsHandle handle) override;
  std::uint32_t getFileAttributes(const char* name) override;
  bool deleteFile(const char* name) override;
  bool moveFile(const char* from, const char* to) override;
  bool replaceFile(const char* from, const char* to) override;
  bool fileIdentity(OsHandle handle, FileIdentity* identity) override;
  // The identity through a handle of the name itself
  // (FILE_FLAG_OPEN_REPARSE_POINT, FILE_READ_ATTRIBUTES), judged as a
  // removal judges it.
  bool nameIdentity(const char* name, FileIdentity* identity) override;
  bool createDirectory(const char* name) override;
  bool removeDirectory(const char* name) override;
  bool setCurrentDirectory(const char* name) override;
  std::optional<std::string> currentDirectory() override;
  bool lockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                std::uint32_t lengthLow, std::uint32_t lengthHigh) override;
  bool unlockFile(OsHandle handle, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                  std::uint32_t lengthLow, std::uint32_t lengthHigh) override;
  bool duplicateHandle(OsHandle handle, OsHandle* duplicate) override;

  // The error number that GetLastError gave right after the last failed call
  // of this platform, so that no call in between can change it.
  std::uint32_t lastError() override;
  // FormatMessageA's text for the number.
  std::string errorText(std::uint32_t error) override;

  OsHandle getStdHandle(StdStream stream) override;

  // The cbReserved2/lpReserved2 bytes of this process's start-up information,
  // as the parent handed them; empty when there are none. The C runtime's
  // spawn functions fill them with a 32-bit count, count flag bytes and count
  // handles of 8 bytes each in a 64-bit build.
  std::span<const std::uint8_t> inheritedBlock() override;

  std::uint32_t setHandleCount(std::uint32_t count) override;
  std::string moduleFileName() override;
  LocalTime localTime() override;
  std::optional<std::string> getEnv(const char* name) override;
  std::string systemName() override;
  std::uint64_t availableMemory() override;
  bool hasConsole() override { return false; }

  // Flushes the C runtime's streams, then ExitProcess.
  [[noreturn]] void exitProcess(int code) override;
  // No request to quit ever comes from outside (see Platform::quitSignal).
  int quitSignal() override { return 0; }
  // Never asked for; ends the process as the C runtime ends it for a raised
  // signal, with exit code 3.
  [[noreturn]] void exitBySignal(int signal) override;

  WindowHandle activeWindow() override;
  int messageBox(WindowHandle owner, const char* text, const char* title,
                 std::uint32_t style) override;

 private:
  // Keeps GetLastError of a call that just failed; returns false.
  bool fail();
  // True for ERROR_SUCCESS; otherwise keeps `error` and returns false.
  bool answer(std::uint32_t error);

  // Removes a file (a directory when `directory`), or renames one, through a
  // handle of it that was judged to be what the name itself names.
  bool removeName(const char* name, bool directory);
  bool moveName(const char* from, const char* to, bool replacing);

  std::uint32_t lastError_ = 0;
  std::span<const std::uint8_t> inherited_;
  BoxMode boxMode_ = BoxMode::kAuto;
  OsHandle boxLog_ = kInvalidHandle;
  std::string boxLogName_;
};

}  // namespace qn::platform
