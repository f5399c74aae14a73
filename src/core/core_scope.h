// The core layer's state: the quit request and the procedure table, owned by
// the scope and installed for the procedures that are not handed it.
#pragma once

#include "core/procedure_table.h"
#include "platform/installed.h"

namespace qn::core {

class CoreScope {
 public:
  // The quit request clear and the procedure table empty.
  CoreScope() = default;
  CoreScope(const CoreScope&) = delete;
  CoreScope& operator=(const CoreScope&) = delete;

  bool quitRequested() const { return quit_; }
  void setQuitRequest(bool on) { quit_ = on; }

  ProcedureTable& procedures() { return procedures_; }

 private:
  bool quit_ = false;
  ProcedureTable procedures_;
  platform::Installed<CoreScope> installed_{*this};
};

}  // namespace qn::core

QN_DECLARE_INSTALLED(qn::core::CoreScope);
