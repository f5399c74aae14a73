// A name of a file call as the POSIX system takes it: "\" becomes "/".
//
// Most names hold no "\": such a name is used where it stands, without a
// copy; only a name with a "\" is copied, with its separators turned. A
// missing name or one that holds a wildcard ('*' or '?'), which no Win32
// file call accepts, gives no path.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qn::platform {

class SystemPath {
 public:
  explicit SystemPath(const char* name) {
    if (name == nullptr) return;
    // One scan finds the length of the usual name, a name in the current
    // folder, or the first wildcard or separator.
    const std::size_t plain = std::strcspn(name, "*?\\/");
    if (name[plain] == '\0') {
      text_ = name;
      size_ = plain;
      return;
    }
    const char* rest = name + plain;
    if (std::strpbrk(rest, "*?") != nullptr) return;
    separated_ = true;
    const char* const backslash = std::strchr(rest, '\\');
    if (backslash == nullptr) {
      text_ = name;
      size_ = plain + std::strlen(rest);
      return;
    }
    turned_.assign(name, plain + std::strlen(rest));
    std::replace(turned_.begin() + (backslash - name), turned_.end(), '\\', '/');
    text_ = turned_.c_str();
    size_ = turned_.size();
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
  const char* text_ = nullptr;
  std::size_t size_ = 0;
  bool separated_ = false;
  // The copy of a name that held a "\".
  std::string turned_;
};

}  // namespace qn::platform
