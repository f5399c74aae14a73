// The box log on POSIX: the file that QN_MSGBOX_LOG names, opened once and
// appended to with one line per box.
//
// Nothing about it ever waits for another process: a FIFO is opened without
// waiting for a reader (one with none is not opened), and its writes do not
// wait either, so a reader that never reads cannot hold the run up; a line
// the pipe has no room for fails instead. Each line goes out in one write,
// and a line that would cross the process's file-size limit is not begun,
// so the log never ends in a line cut short where this log alone appends to
// it.
//
// What cannot be used is told on the standard error stream once, as one
// line ending in LF: "QN_MSGBOX_LOG: cannot open NAME: REASON", or, for the
// first write that fails, "QN_MSGBOX_LOG: cannot write NAME: REASON" (with
// "; its last line is cut short" when part of the line reached it), after
// which the log is closed and later boxes are not recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/boxes/box_log_line.h"

namespace qn::platform {

// Writes all of `bytes` to the descriptor `fd` with one write (more only if
// the system takes them in parts). What cannot be written is lost.
void writeAll(int fd, std::string_view bytes);

class PosixBoxLog {
 public:
  // Opens `name` for appending, made when it is missing; nothing when `name`
  // is null or empty. Failures are told on the descriptor `messages`. Takes
  // no memory, so that it cannot fail for want of it before the program has
  // its own answer to that: the caller keeps `name` (an environment value)
  // for the log's life.
  explicit PosixBoxLog(const char* name, int messages = 2);
  ~PosixBoxLog();
  PosixBoxLog(const PosixBoxLog&) = delete;
  PosixBoxLog& operator=(const PosixBoxLog&) = delete;

  // Whether lines are still recorded.
  bool isOpen() const { return fd_ >= 0; }

  // Appends `line` (which ends in its own LF), whole or not at all where the
  // system allows: on a pipe, a line of up to PIPE_BUF bytes is written
  // whole or fails; a file is left as it was when the line would cross the
  // file-size limit.
  void append(std::string_view line);

 private:
  // Tells the failed write, once, and closes the log.
  void stop(int error, bool cutShort);
  void tell(const BoxLogFailureParts& message) const;

  const char* name_ = "";
  int messages_;
  int fd_ = -1;
  // For a regular file under a file-size limit: the limit, and the file's
  // end as far as this log knows it (another writer may have added more).
  std::optional<std::uint64_t> sizeLimit_;
  std::uint64_t end_ = 0;
};

}  // namespace qn::platform
