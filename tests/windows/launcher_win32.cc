// Starts a program with two extra files inherited through the C runtime:
//   launcher.exe PROGRAM [ARGS...]
// The files held1.tmp and held2.tmp in the current folder are opened (made
// when missing) with the runtime's _open, so that they take its descriptors 3
// and 4, and PROGRAM is started with _spawnv, which hands the child every
// inheritable descriptor of the runtime (the standard streams and the two
// files) in the start-up information's reserved block. The launcher waits for
// the child and ends with its exit code, or with 100 when it could not start.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: launcher PROGRAM [ARGS...]\n", stderr);
    return 100;
  }
  const int first = _open("held1.tmp", _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  const int second = _open("held2.tmp", _O_RDWR | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (first < 0 || second < 0) {
    std::perror("launcher: cannot open the files to hand on");
    return 100;
  }
  // The child's own name comes first in its command line, quoted so that a
  // path with blanks stays one word; the runtime joins the arguments with
  // single spaces as they stand.
  const std::string name = std::string("\"") + argv[1] + "\"";
  std::vector<const char*> args{name.c_str()};
  args.insert(args.end(), argv + 2, argv + argc);
  args.push_back(nullptr);
  const intptr_t code = _spawnv(_P_WAIT, argv[1], args.data());
  if (code == -1) {
    std::perror("launcher: cannot start the program");
    return 100;
  }
  _close(second);
  _close(first);
  return static_cast<int>(code);
}
