// A stand-in for the complete program in the desktop box test: it shows, through
// the platform's message boxes, two information boxes "1", "2", ... and then a
// stop box shaped like the program's error report, and exits with 0 when every
// box was shown and closed, 1 otherwise.
#include <cstdint>
#include <string>

#include "platform/message_box_posix.h"
#include "platform/platform.h"

int main() {
  constexpr int kCount = 2;
  qn::platform::PosixMessageBoxes boxes;
  bool allClosed = true;
  for (int i = 1; i <= kCount; ++i) {
    const std::string text = std::to_string(i);
    allClosed &= boxes.show(text.c_str(), "Information", qn::platform::kMbIconInformation) == 1;
  }
  const char* report =
      "Error DBFCDX/1001  Open error: A48.dbf\r"
      "Called from DBUSEAREA(0)  \rCalled from MAIN(27)  \r"
      "Error log could not be saved to qnerror.log file";
  allClosed &= boxes.show(report, "Corvel for Quillon Error", qn::platform::kMbIconHand) == 1;
  return allClosed ? 0 : 1;
}
