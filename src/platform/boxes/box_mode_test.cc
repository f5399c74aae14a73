/*
 * Runs a table of settings through boxModeFromSetting, with near misses such as added blanks, a
 * longer word or an 8-bit byte that must all fall back to kAuto.
 */
#include "platform/boxes/box_mode.h"

#include <gtest/gtest.h>

namespace qn::platform {
namespace {

TEST(BoxModeTest, ValuesSelectTheirModeInAnyLetterCase) {
  const struct {
    const char* value;  // null: not set
    BoxMode mode;
  } cases[] = {
      {nullptr, BoxMode::kAuto}, {"", BoxMode::kAuto},     {"auto", BoxMode::kAuto},
      {"AUTO", BoxMode::kAuto},  {"ok", BoxMode::kOk},     {"OK", BoxMode::kOk},
      {"Ok", BoxMode::kOk},      {"none", BoxMode::kNone}, {"NONE", BoxMode::kNone},
      {"nOnE", BoxMode::kNone},  {" ok", BoxMode::kAuto},  {"ok ", BoxMode::kAuto},
      {"okay", BoxMode::kAuto},  {"no", BoxMode::kAuto},   {"n\xD3ne", BoxMode::kAuto},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(not set)");
    // A null pointer must become nullopt here, because a string_view cannot be made from it.
    const auto value = c.value != nullptr ? std::optional<std::string_view>(c.value) : std::nullopt;
    EXPECT_EQ(boxModeFromSetting(value), c.mode);
  }
}

}  // namespace
}  // namespace qn::platform
