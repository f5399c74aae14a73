// The one installed owner of a layer's state.
//
// Each layer keeps its mutable state in one object, its owner, which its
// code is handed. Only the functions that no caller can hand it reach it
// through the owner's installed pointer, which Installed<Owner> sets for its
// lifetime and gives back at its end (the owner installed before, or none,
// is installed again): the counting allocator, which every allocation of the
// program goes through, and the answer to memory running out, which the
// standard library's new-handler calls.
//
// The pointer itself is defined once, in the owner's layer:
//   in the header:  QN_DECLARE_INSTALLED(qn::core::CoreState);
//   in one source:  QN_DEFINE_INSTALLED(qn::core::CoreState);
#pragma once

#include <cstdlib>

namespace qn::platform {

template <class Owner>
class Installed {
 public:
  explicit Installed(Owner& owner) noexcept : previous_(slot_) { slot_ = &owner; }
  ~Installed() { slot_ = previous_; }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

  // The installed owner; ends the process when none is, since a layer used
  // before its start-up is a fault of the program.
  static Owner& get() noexcept {
    if (slot_ == nullptr) std::abort();
    return *slot_;
  }
  static bool present() noexcept { return slot_ != nullptr; }

 private:
  static Owner* slot_;
  Owner* previous_;
};

}  // namespace qn::platform

// Declares (in the owner's header) and defines (in one source of its layer)
// the installed pointer of `Owner`, a fully qualified name; at global scope.
#define QN_DECLARE_INSTALLED(Owner) \
  template <>                       \
  Owner* qn::platform::Installed<Owner>::slot_
#define QN_DEFINE_INSTALLED(Owner) \
  template <>                      \
  Owner* qn::platform::Installed<Owner>::slot_ = nullptr
