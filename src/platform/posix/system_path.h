// A name of a file call as the POSIX system takes it: "\" becomes "/".
//
// Most names hold no "\": such a name is used where it stands, without a
// copy; only a name with a "\" is copied, with its separators turned. A
// missing name or one that holds a wildcard ('*' or '?'), which no Win32
// file call accepts, gives no path.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace qn::platform {

class SystemPath {
 public:
  // Put in place in every call by name, so that the usual name is looked
  // at in registers, without a call of its own.
  [[gnu::always_inline]] explicit SystemPath(const char* name) {
    if (name == nullptr) return;
    const char* const end = plainEnd(name);
    if (*end == '\0') {
      text_ = name;
      size_ = static_cast<std::size_t>(end - name);
      return;
    }
    takeSeparated(name, static_cast<std::size_t>(end - name));
  }
  // Whether `name` names a file in the current folder as it stands: not
  // null, not empty, and no wildcard or separator in it.
  [[gnu::always_inline]] static bool isPlain(const char* name) {
    if (name == nullptr || endsPlain(name[0])) return false;
    // Each byte that ends the scan is asked there whether it is the end of
    // the name, so that the scan keeps no copy of the byte it last read.
    for (const char* at = name + 1;; at += 4) {
      if (endsPlain(at[0])) return at[0] == '\0';
      if (endsPlain(at[1])) return at[1] == '\0';
      if (endsPlain(at[2])) return at[2] == '\0';
      if (endsPlain(at[3])) return at[3] == '\0';
    }
  }
  // The end of the plain start of `name` (not null): its end, or its first
  // wildcard or separator. So a name is one in the current folder, taken as
  // it stands, when this is a NUL byte after at least one other.
  [[gnu::always_inline]] static const char* plainEnd(const char* name) {
    // One pass finds the length of the usual name, a name in the current
    // folder, or the first wildcard or separator: a byte at a time against
    // a table, which for a name of a few bytes costs less than setting up
    // the C library's scan. Four bytes a round, each looked at only when
    // the one before it was no end.
    const char* end = name;
    for (;; end += 4) {
      if (endsPlain(end[0])) return end;
      if (endsPlain(end[1])) return end + 1;
      if (endsPlain(end[2])) return end + 2;
      if (endsPlain(end[3])) return end + 3;
    }
  }
  // Points into itself or into the name it was given: neither copied nor
  // moved.
  SystemPath(const SystemPath&) = delete;
  SystemPath& operator=(const SystemPath&) = delete;

  // Whether there is a path: false for a missing name or a wildcard.
  explicit operator bool() const { return text_ != nullptr; }
  // The path, NUL-terminated; only when there is one.
  const char* c_str() const { return text_; }
  std::string_view view() const { return {text_, size_}; }
  bool empty() const { return size_ == 0; }
  // Whether the path holds a separator: false for a name in the current
  // folder.
  bool separated() const { return separated_; }

 private:
  // The bytes that end the plain start of a name: its end, a wildcard and
  // the separators.
  static constexpr std::array<bool, 256> kEndsPlain = [] {
    std::array<bool, 256> ends{};
    for (const unsigned char c : {'\0', '*', '?', '\\', '/'}) ends[c] = true;
    return ends;
  }();

  static bool endsPlain(char c) { return kEndsPlain[static_cast<unsigned char>(c)]; }

  // The rest of a name whose first `plain` bytes are plain and whose next
  // one is a wildcard or a separator. Out of line, so that the usual name
  // is had without the set-up that this work needs.
  [[gnu::noinline]] void takeSeparated(const char* name, std::size_t plain) {
    const char* const rest = name + plain;
    if (std::strpbrk(rest, "*?") != nullptr) return;
    separated_ = true;
    const char* const backslash = std::strchr(rest, '\\');
    if (backslash == nullptr) {
      text_ = name;
      size_ = plain + std::strlen(rest);
      return;
    }
    size_ = plain + std::strlen(rest);
    turned_ = std::make_unique_for_overwrite<char[]>(size_ + 1);
    std::memcpy(turned_.get(), name, size_ + 1);
    std::replace(turned_.get() + (backslash - name), turned_.get() + size_, '\\', '/');
    text_ = turned_.get();
  }

  const char* text_ = nullptr;
  std::size_t size_ = 0;
  bool separated_ = false;
  // The copy of a name that held a "\", NUL-terminated.
  std::unique_ptr<char[]> turned_;
};

}  // namespace qn::platform
