#include "ui/message_boxes.h"

#include <cstdint>

#include "platform/platform.h"
#include "ui/value_text.h"

namespace qn::ui {
namespace {

core::String boxText(const core::Value& v) {
  return v.isText() ? core::toString(v.asText()) : ValtoChar(v);
}

void show(platform::Platform& os, core::Args args, const char* defaultTitle, std::uint32_t style) {
  // Both texts live until the box has been closed; the default title is
  // shown from where it stands.
  const core::String text = args.empty() ? core::String() : boxText(args[0]);
  const bool titled = args.size() == 2;
  const core::String title = titled ? boxText(args[1]) : core::String();
  const platform::WindowHandle owner = os.activeWindow();
  os.messageBox(owner, text.c_str(), titled ? title.c_str() : defaultTitle, style);
}

}  // namespace

core::Value MSGINFO(platform::Platform& os, core::Args args) {
  show(os, args, "Information", platform::kMbIconInformation);
  return {};
}

core::Value MSGSTOP(platform::Platform& os, core::Args args) {
  show(os, args, "Stop", platform::kMbIconHand);
  return {};
}

}  // namespace qn::ui
