/*
 * Checks which mode a setting value selects and which values bring a notice, with unset and empty
 * values among the cases.
 */
#include "platform/boxes/box_mode.h"

#include <gtest/gtest.h>

namespace qn::platform {
namespace {

TEST(BoxModeTest, ValuesSelectTheirModeInAnyLetterCase) {
  // The whole value must match and blanks are not trimmed, so " ok", "okay" and "no" all fall back
  // to kAuto, as does a word with an 8-bit byte in it.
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
    // A string_view must not be built from a null pointer, so null is turned into nullopt first.
    const auto value = c.value != nullptr ? std::optional<std::string_view>(c.value) : std::nullopt;
    EXPECT_EQ(boxModeFromSetting(value), c.mode);
  }
}

TEST(BoxModeTest, AValueNotUnderstoodIsNamedWithTheModeUsedInstead) {
  EXPECT_EQ(boxModeNotice("okay"),
            "QN_MSGBOX: \"okay\" is not one of auto, ok and none; auto is used");
  EXPECT_EQ(boxModeNotice(" ok"),
            "QN_MSGBOX: \" ok\" is not one of auto, ok and none; auto is used");
  for (const char* understood : {"auto", "AUTO", "ok", "None", ""})
    EXPECT_EQ(boxModeNotice(understood), "") << understood;
  EXPECT_EQ(boxModeNotice(std::nullopt), "");
}

}  // namespace
}  // namespace qn::platform
