// Texts joined into one string, for tests.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qn::test_support {

// The parts appended one after the other. Built by appending in place: a
// chain of operator+ on temporary strings makes GCC 12, optimising, warn of
// overlapping or out-of-bounds copies that cannot happen.
inline std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

}  // namespace qn::test_support
