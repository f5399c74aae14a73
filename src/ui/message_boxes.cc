/*
 * Turns the arguments into a text and a title and shows them in a box through the current
 * platform. Both entry points share one routine and differ only in default title and style.
 */
#include "ui/message_boxes.h"

#include <cstdint>

#include "platform/platform.h"
#include "ui/value_text.h"

namespace qn::ui {
namespace {

core::String boxText(const core::Value& v) {
  return v.isText() ? core::toString(v.asText()) : ValtoChar(v);
}

void show(core::Args args, const char* defaultTitle, std::uint32_t style) {
  // Both texts live until the box has been closed.
  const core::String text = args.empty() ? core::String() : boxText(args[0]);
  // A third argument drops the caller's title too: "a", "b", "c" shows "a" under the default
  // title.
  const core::String title = args.size() == 2 ? boxText(args[1]) : core::String(defaultTitle);
  platform::Platform& os = platform::current();
  const platform::WindowHandle owner = os.activeWindow();
  os.messageBox(owner, text.c_str(), title.c_str(), style);
}

}  // namespace

core::Value MSGINFO(core::Args args) {
  show(args, "Information", platform::kMbIconInformation);
  return {};
}

core::Value MSGSTOP(core::Args args) {
  show(args, "Stop", platform::kMbIconHand);
  return {};
}

}  // namespace qn::ui
