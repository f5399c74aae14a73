#include "errors/memo_write.h"

#include <cstdint>
#include <string_view>

#include "files/file_layer.h"

namespace qn::errors {

core::Value MEMOWRIT(core::Args args) {
  const core::Value& name = core::arg(args, 0);
  const core::Value& text = core::arg(args, 1);
  if (!name.isText() || !text.isText()) return core::Value::logical(false);
  files::FileLayer& layer = files::fileLayer();
  const files::Handle handle = layer.create(name.asText(), files::AttrNormal);
  if (handle == files::kNoHandle) return core::Value::logical(false);
  const std::string_view bytes = text.asText();
  // One write takes at most kLongFailure - 1 bytes (kLongFailure itself
  // reports a failure); a longer text counts as not written.
  bool written = false;
  if (bytes.size() < files::kLongFailure) {
    const auto count = static_cast<std::uint32_t>(bytes.size());
    written = layer.writeLong(handle, bytes.data(), count) == count;
  }
  static constexpr char kEndOfFile = 0x1A;
  layer.write(handle, &kEndOfFile, 1);
  layer.close(handle);
  return core::Value::logical(written);
}

}  // namespace qn::errors
