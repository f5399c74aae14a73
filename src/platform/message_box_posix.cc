/*
 * Answers every box request with 0, the result for one not shown.
 */
#include "platform/message_box_posix.h"

namespace qn::platform {

PosixMessageBoxes::PosixMessageBoxes() = default;
PosixMessageBoxes::~PosixMessageBoxes() = default;

int PosixMessageBoxes::show(const char*, const char*, std::uint32_t) { return 0; }

}  // namespace qn::platform
