// The test driver MAIN: creates the 255 tables A1.dbf to A255.dbf, then
// opens them one after the other, each in a new work area, showing the
// number opened so far after each open. It does no error handling of its
// own: the first failure is raised and ends the program through the error
// hook. It must run in a frame named "MAIN".
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/value.h"

namespace qn::core {
class CoreScope;
}
namespace qn::errors {
class CallTrace;
class ErrorScope;
}  // namespace qn::errors
namespace qn::files {
class FilesScope;
}
namespace qn::platform {
class Platform;
}
namespace qn::tables {
class TablesScope;
}

namespace qn::driver {

inline constexpr int kTableCount = 255;

// What the runtime holds and hands MAIN: the platform and every layer's
// state, each of which MAIN hands on to the procedures it calls.
struct RunScopes {
  platform::Platform& platform;
  core::CoreScope& core;
  files::FilesScope& files;
  errors::ErrorScope& errors;
  tables::TablesScope& tables;
};

// A text of at most 15 characters held in place (no memory of its own): the
// count text, ten characters at most, and the table names made from it.
class ShortText {
 public:
  static constexpr std::size_t kCapacity = 15;
  // Appends as much of `text` as there is room for.
  ShortText& operator+=(std::string_view text);
  // The same for a literal, whose few characters are copied as one piece
  // when there is room for all of them.
  template <std::size_t N>
  ShortText& operator+=(const char (&literal)[N]) {
    constexpr std::size_t kSize = N - 1;  // without the closing 0x00
    static_assert(kSize <= kCapacity);
    if (kCapacity - size_ < kSize) return *this += std::string_view(literal, kSize);
    std::memcpy(chars_.data() + size_, literal, kSize);
    size_ += kSize;
    return *this;
  }
  std::string_view view() const { return {chars_.data(), size_}; }

 private:
  std::array<char, kCapacity> chars_{};
  std::size_t size_ = 0;
};

// Appends to `to`, as far as there is room, the count text of `counter`:
// the counter right-aligned in a field of ten characters, as STR writes a
// whole number, then without the blanks at either end, as ALLTRIM gives it
// ("1" for 1; ten asterisks for a number that does not fit). Each of the two
// steps runs in a frame of `trace` named after its procedure, STR first.
// The table names are formed with it, the count text in place after "A".
void appendCountText(errors::CallTrace& trace, int counter, ShortText& to);

// The arguments (the command-line words) are ignored.
void MAIN(const RunScopes& run, core::Args args);

}  // namespace qn::driver
