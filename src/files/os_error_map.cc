#include <array>
#include <cstdint>

#include "files/file_layer.h"

namespace qn::files {
namespace {

// The code for each Win32 error number 0 to 298. 19 (invalid argument)
// stands for every error without a closer match; the other rows group the
// errors by what a caller can do about them:
//   2  not found: missing file, path, drive, device, module, variable, name
//      that cannot be a file name (123, 161, 206, 254, 267)
//   4  too many open files, and other "too many" limits (84, 100, 113, ...)
//   5  permission denied: access, sharing and lock violations, busy or locked
//      objects, a directory that is not empty (145), an unlocked range (158)
//   6  bad file number: invalid handles (6, 114, 130, 278)
//   8  not enough memory (7, 8, 9, 14, 89)
//   15 not supported (50, 51, 66, 120, 174, 282)
//   22 not the same device (17)
//   25 seek error (25, 131 negative seek, 132 seek on a device)
//   28 no space left (39, 61, 62, 112, 223, 275, 277)
//   30 write protected (19)
//   32 broken pipe (109, 232, 233)
//   35 already exists (52, 80, 85, 183)
//   44 not ready: drives, network and timeouts (20, 21, 28, 34, 54, ...)
constexpr std::array<std::int8_t, 299> kCodes = {
    0,  19, 2,  2,  4,  5,  6,  8,  8,  8,   // 0-9
    19, 19, 5,  19, 8,  2,  5,  22, 2,  30,  // 10-19
    44, 44, 19, 19, 19, 25, 19, 19, 44, 19,  // 20-29
    19, 19, 5,  5,  44, 19, 5,  19, 19, 28,  // 30-39
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 40-49
    15, 15, 35, 2,  44, 2,  4,  44, 44, 44,  // 50-59
    44, 28, 28, 19, 2,  5,  15, 2,  4,  4,   // 60-69
    5,  5,  5,  19, 19, 19, 19, 19, 19, 19,  // 70-79
    35, 19, 5,  5,  4,  35, 5,  19, 44, 8,   // 80-89
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 90-99
    4,  5,  19, 4,  19, 5,  4,  44, 5,  32,  // 100-109
    2,  19, 28, 4,  6,  19, 19, 19, 19, 19,  // 110-119
    15, 44, 19, 2,  19, 2,  2,  2,  19, 19,  // 120-129
    6,  25, 25, 19, 19, 19, 19, 19, 19, 19,  // 130-139
    19, 19, 5,  19, 19, 5,  19, 19, 5,  19,  // 140-149
    19, 19, 4,  19, 19, 4,  19, 19, 5,  19,  // 150-159
    19, 2,  19, 19, 4,  19, 19, 5,  19, 19,  // 160-169
    5,  19, 19, 5,  15, 19, 19, 19, 19, 19,  // 170-179
    19, 19, 19, 35, 19, 19, 19, 2,  19, 19,  // 180-189
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 190-199
    19, 19, 19, 2,  19, 19, 2,  19, 2,  19,  // 200-209
    19, 19, 5,  19, 4,  19, 19, 19, 19, 19,  // 210-219
    5,  5,  19, 28, 5,  5,  5,  19, 19, 19,  // 220-229
    19, 19, 32, 32, 19, 19, 19, 19, 19, 19,  // 230-239
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 240-249
    19, 19, 19, 19, 2,  19, 19, 19, 44, 2,   // 250-259
    19, 19, 19, 19, 19, 19, 5,  2,  19, 19,  // 260-269
    19, 19, 19, 19, 19, 28, 19, 28, 6,  19,  // 270-279
    19, 19, 15, 19, 19, 19, 19, 19, 5,  19,  // 280-289
    19, 19, 19, 19, 19, 19, 19, 19, 4,       // 290-298
};

}  // namespace

std::uint16_t mapOsError(std::uint32_t osError) {
  const std::uint32_t row = osError < kCodes.size() ? osError : 1;
  return static_cast<std::uint16_t>(kCodes[row]);
}

}  // namespace qn::files
