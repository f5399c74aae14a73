// The core layer's state: the allocator's counts and blocks, the quit
// request and the procedure table, owned by the scope. It is installed for
// the counting allocator alone, which no caller can hand it.
#pragma once

#include "core/allocator.h"
#include "core/procedure_table.h"
#include "platform/installed.h"

namespace qn::core {

class CoreScope {
 public:
  // No memory counted, the quit request clear and the procedure table empty.
  CoreScope() = default;
  CoreScope(const CoreScope&) = delete;
  CoreScope& operator=(const CoreScope&) = delete;

  bool quitRequested() const { return quit_; }
  void setQuitRequest(bool on) { quit_ = on; }

  ProcedureTable& procedures() { return procedures_; }
  // Shutdown's part of the scope: forgets every procedure and releases the
  // table's memory.
  void releaseProcedures() { procedures_.clear(); }

  AllocatorState& allocator() { return allocator_; }

 private:
  // First, so that the members after it give their memory back to it.
  AllocatorState allocator_;
  bool quit_ = false;
  ProcedureTable procedures_;
  platform::Installed<CoreScope> installed_{*this};
};

}  // namespace qn::core

QN_DECLARE_INSTALLED(qn::core::CoreScope);
