// Test support for the error layer: a platform that records every call and
// turns exits into ProcessExit, a file layer over it in a fresh temporary
// directory that is also the current directory, the diagnostic stream
// captured in a file there, and a hook whose behaviour each test sets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/allocator.h"
#include "core/quit_request.h"
#include "errors/call_trace.h"
#include "errors/error_test_stack.h"
#include "errors/launcher.h"
#include "files/diagnostics.h"
#include "files/file_layer.h"

namespace qn::errors::testing {

// What the test hook does; set by each test.
inline std::function<core::Value(Error&)>& hookBehaviour() {
  static std::function<core::Value(Error&)> behaviour;
  return behaviour;
}

inline core::Value testHook(ErrorScope&, Error& error) {
  return hookBehaviour()(error);
}

class ErrorFixture : public ::testing::Test {
 protected:
  ErrorFixture() {
    fault_.setExitThrows(true);
    fault_.setMessageBoxAnswer(1);
    diagnostics_ = layer_.create("diagnostics.txt", files::AttrNormal);
    stack_.files.setDiagnosticHandle(diagnostics_);
    hookBehaviour() = [](Error&) { return core::Value(); };
    blocksBefore_ = memoryCounts().blocks;
  }

  ~ErrorFixture() override {
    // As shutdown gives back the error layer's part.
    errors_.releaseHook();
    errors_.releaseCallTrace();
    hookBehaviour() = nullptr;
    // Every record, answer and text of the test has been released.
    EXPECT_EQ(memoryCounts().blocks, blocksBefore_);
    EXPECT_EQ(errors_.launchDepth(), 0);
    for (files::Handle h : held_) layer_.close(h);
    layer_.close(diagnostics_);
  }

  // Installs the test hook, its frame showing `line`.
  void installTestHook(std::uint16_t line = 0) { ERRORBLOCK(errors_, Hook{testHook, line}); }

  // The parts of the stack that the tests look at and change.
  core::MemoryCounts memoryCounts() { return stack_.memoryCounts(); }
  bool quitRequested() const { return stack_.core.quitRequested(); }
  void setQuitRequest(bool on) { stack_.core.setQuitRequest(on); }
  CallTrace& callTrace() { return stack_.errors.callTrace(); }
  ErrorScope& errorScope() { return stack_.errors; }

  // Runs `fn`; the exit code it ended the process with, or -1 when it
  // returned.
  static int exitCodeOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const platform::ProcessExit& exit) {
      return exit.code;
    }
    return -1;
  }

  // What reached the diagnostic stream since the last call.
  std::string takeDiagnostics() {
    std::string all = fileBytes("diagnostics.txt");
    std::string fresh = all.substr(std::min(taken_, all.size()));
    taken_ = all.size();
    return fresh;
  }

  static std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Takes every free slot of the file layer, so that no file can be opened.
  void takeAllSlots() {
    for (int i = 0;; ++i) {
      files::Handle h = layer_.create("slot" + std::to_string(i), files::AttrNormal);
      if (h == files::kNoHandle) break;
      held_.push_back(h);
    }
  }

  // The frames of the failing open in the test run: MAIN at line 27 below
  // DBUSEAREA.
  void enterFailingOpen() {
    callTrace().enter("MAIN");
    callTrace().setLine(27);
    callTrace().enter("DBUSEAREA");
  }

  ErrorTestStack stack_;
  platform::FaultPlatform& fault_ = stack_.fault;
  core::CoreScope& core_ = stack_.core;
  ErrorScope& errors_ = stack_.errors;
  files::FileLayer& layer_ = stack_.files.layer();

 private:
  files::Handle diagnostics_ = files::kNoHandle;
  std::vector<files::Handle> held_;
  std::size_t taken_ = 0;
  std::int64_t blocksBefore_ = 0;
};

}  // namespace qn::errors::testing
