// The POSIX process entry: the command line as one text, the words after the
// program's name joined by single spaces, handed to the program on the
// system platform.
#include <string>

#include "platform/posix_platform.h"
#include "platform/process_entry.h"
#include "platform/process_start_posix.h"

int main(int argc, char** argv) {
  // Before anything opens a file; a process that cannot be made safe ends
  // at once, having written nowhere.
  if (!qn::platform::prepareProcess()) return 1;
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  qn::platform::PosixPlatform platform;
  return qn::platform::runProgram(platform, line);
}
