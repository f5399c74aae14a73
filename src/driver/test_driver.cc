#include "driver/test_driver.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/copy_few.h"
#include "core/core_scope.h"
#include "core/number_text.h"
#include "driver/builtins.h"
#include "errors/call_trace.h"
#include "errors/error_scope.h"
#include "errors/launcher.h"
#include "files/file_procedures.h"
#include "files/files_scope.h"
#include "platform/ascii.h"
#include "platform/platform.h"
#include "tables/commands.h"
#include "tables/tables_scope.h"
#include "ui/message_boxes.h"

namespace qn::driver {
namespace {

using core::Value;

// The texts are held in place, so that the table holds no pointer that the
// loader would have to relocate at every start.
struct FieldDefinition {
  char name[11];  // at most ten characters
  char type[2];
  int length;
  int decimals;
};

constexpr std::array<FieldDefinition, 7> kFields = {{
    {"PAGENO", "N", 13, 0},
    {"ITEM", "N", 10, 0},
    {"BILLREF", "C", 10, 0},
    {"UNIT", "C", 4, 0},
    {"TOTAMTSECT", "N", 16, 3},
    {"TOTAMTS", "N", 16, 3},
    {"TOTSRAMTS", "N", 16, 3},
}};

Value fieldDef(const FieldDefinition& f) {
  core::List items;
  items.push_back(Value::text(f.name));
  items.push_back(Value::text(f.type));
  items.push_back(Value::integer(f.length));
  items.push_back(Value::integer(f.decimals));
  return Value::list(std::move(items));
}

// Sets the driver's line in `trace`, the run's call trace, which each loop
// holds at hand with the run's platform `os`, before a step. A quit asked from outside the program
// during the step before (a signal, see Platform::quitSignal) becomes the
// quit request here instead, and the driver stops without running the
// step: the shutdown path unwinds it, as the launcher's does. Kept beside
// every step, which it comes before.
[[gnu::always_inline]] inline void setLine(const RunScopes& run, platform::Platform& os,
                                           errors::CallTrace& trace, std::uint16_t line) {
  if (os.quitSignal() != 0) {
    run.core.setQuitRequest(true);
    errors::unwindToShutdown();
  }
  trace.setOwnLine(line);
}

}  // namespace

ShortText& ShortText::operator+=(std::string_view text) {
  static_assert(kCapacity <= core::kFewChars);
  const std::string_view kept = text.substr(0, kCapacity - size_);
  core::copyFew(kept, chars_.data() + size_);
  size_ += kept.size();
  return *this;
}

namespace {

// STR's field of ten characters for a whole number, kept as what it is made
// of: the number's digits, right-aligned, after as many blanks as the rest
// of the ten, which need not be written out. A number of more than ten
// characters gives ten asterisks, as alignRight does.
class CountField {
 public:
  static constexpr std::size_t kWidth = 10;

  explicit CountField(int counter) {
    const auto [end, ec] = std::to_chars(chars_.data(), chars_.data() + chars_.size(), counter);
    (void)ec;  // the room holds every such number
    size_ = static_cast<std::size_t>(end - chars_.data());
    if (size_ > kWidth) {
      std::fill_n(chars_.data(), kWidth, '*');
      size_ = kWidth;
    }
  }

  // The field after its blanks: the digits, or the asterisks.
  std::string_view written() const { return {chars_.data(), size_}; }

 private:
  std::array<char, std::numeric_limits<int>::digits10 + 2> chars_;
  std::size_t size_;
};

// appendCountText, kept beside each loop: the two steps and their frames
// cost less than the call around them.
[[gnu::always_inline]] inline void appendCount(errors::CallTrace& trace, int counter,
                                               ShortText& to) {
  errors::Frame frame(trace, "STR");
  const CountField field(counter);
  frame.next("ALLTRIM");
  // The blanks before the written part are the field's only ones; ALLTRIM's
  // look at either end of that part finds no more.
  to += platform::trimBlanks(field.written());
}

}  // namespace

void appendCountText(errors::CallTrace& trace, int counter, ShortText& to) {
  appendCount(trace, counter, to);
}

namespace {

// Lines 18 to 22: each table is looked for, erased when it is there, and
// made with the arguments `create`, whose structure is built. Kept apart
// from MAIN, as is openTables, so that each loop is inlined into a function
// of its own.
[[gnu::noinline]] void createTables(const RunScopes& run, std::array<Value, 2>& create) {
  errors::CallTrace& trace = run.errors.callTrace();
  platform::Platform& os = run.platform;
  files::FileLayer& files = run.files.layer();
  setLine(run, os, trace, 18);
  int counter = 1;
  while (counter <= kTableCount) {
    setLine(run, os, trace, 19);
    // The name is formed once per table and serves the test, the erase and
    // the creation.
    ShortText fileName;
    fileName += "A";
    appendCount(trace, counter, fileName);
    fileName += ".dbf";
    create[0].setText(fileName.view());
    const core::Args name(create.data(), 1);
    bool found = errors::call(trace, "FILE", files::FILE, files, name).asLogical();
    if (found) {
      setLine(run, os, trace, 20);
      errors::call(trace, "FERASE", files::FERASE, files, name);
    }
    setLine(run, os, trace, 22);
    errors::call(trace, "DBCREATE", tables::DBCREATE, run.tables, core::Args(create));
    ++counter;
  }
}

// Lines 26 to 36: each table is opened in a new work area, and the count
// so far shown; then MAIN's return. These are MAIN's last steps, so a quit
// that stops the driver here leaves it nothing to run: the unwinding stops
// at this loop, which returns, and MAIN with it (releasing the structure),
// to the program's start, which goes on to shutdown as it does for a quit
// that reaches it. Caught here, the quit lands once, where the loop's own
// values are released, instead of once more in MAIN and at the program's
// start.
[[gnu::noinline]] void openTables(const RunScopes& run) {
  errors::CallTrace& trace = run.errors.callTrace();
  platform::Platform& os = run.platform;
  try {
    // The arguments of every open and every box, made once: only the table
    // name and the count text change from one table to the next.
    std::array<Value, 6> use = {Value::logical(true), Value(),
                                Value::text(""),      Value(),
                                Value::logical(true), Value::logical(false)};
    std::array<Value, 1> count = {Value::text("")};
    setLine(run, os, trace, 26);
    int counter = 1;
    while (counter <= kTableCount) {
      setLine(run, os, trace, 27);
      // The table name is "A" and the count text, which is formed in place
      // after the "A" and shown as it stands there.
      ShortText tableName;
      tableName += "A";
      appendCount(trace, counter, tableName);
      const std::string_view countString = tableName.view();
      count[0].setText(countString.substr(1));
      use[2].setText(countString);
      errors::call(trace, "DBUSEAREA", tables::DBUSEAREA, run.tables, core::Args(use));
      setLine(run, os, trace, 29);
      errors::call(trace, "MSGINFO", ui::MSGINFO, run.platform, core::Args(count));
      ++counter;
    }
    setLine(run, os, trace, 36);
  } catch (const errors::ShutdownRequest&) {
    // The driver stops: MAIN has no step left after this loop.
  }
}

}  // namespace

// A quit request stops the driver by unwinding: the error launcher, finding
// it set after the hook has run, takes the shutdown path, which leaves every
// frame up to the program's start, or, in the second loop, up to that loop,
// after which MAIN has no step left and returns. A quit asked from outside
// is looked at before each step (setLine); the step in progress, a table's
// creation included, is always finished.
void MAIN(const RunScopes& run, core::Args) {
  errors::CallTrace& trace = run.errors.callTrace();
  platform::Platform& os = run.platform;
  setLine(run, os, trace, 7);
  {
    std::array<Value, 1> a = {Value::integer(200)};
    errors::call(trace, "SETHANDLECOUNT", SETHANDLECOUNT, run.platform, core::Args(a));
  }

  // The arguments of every creation: the file name, set for each table, and
  // the structure, built once where the creation reads it. The structure
  // is MAIN's until it returns.
  std::array<Value, 2> create;
  Value& structure = create[1];
  setLine(run, os, trace, 9);
  structure = Value::list({});
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    setLine(run, os, trace, static_cast<std::uint16_t>(10 + i));
    errors::call(trace, "AADD", AADD, structure, fieldDef(kFields[i]));
  }

  createTables(run, create);
  openTables(run);
}

}  // namespace qn::driver
