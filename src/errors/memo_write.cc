#include "errors/memo_write.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/allocator.h"
#include "files/file_layer.h"
#include "files/files_scope.h"

namespace qn::errors {
namespace {

// The temporary names tried, ".~0" to ".~99".
constexpr int kTemporaryNames = 100;

// Writes the text and the end-of-file byte to `handle`: true when all of it
// went out.
bool writeWhole(files::FileLayer& layer, files::Handle handle, std::string_view bytes) {
  // One write takes at most kLongFailure - 1 bytes (kLongFailure itself
  // reports a failure); a longer text counts as not written.
  if (bytes.size() >= files::kLongFailure) return false;
  const auto count = static_cast<std::uint32_t>(bytes.size());
  if (layer.writeLong(handle, bytes.data(), count) != count) return false;
  static constexpr char kEndOfFile = 0x1A;
  return layer.write(handle, &kEndOfFile, 1) == 1;
}

}  // namespace

core::Value MEMOWRIT(files::FileLayer& layer, core::Args args) {
  const core::Value& name = core::arg(args, 0);
  const core::Value& text = core::arg(args, 1);
  if (!name.isText() || !text.isText()) return core::Value::logical(false);
  // The layer ends a name at its first NUL byte; the temporary name is
  // built from the same part. The few bytes of a name are looked at one by
  // one, without the C library's search, which the run would otherwise bind
  // here for this one use.
  std::string_view target = name.asText();
  const auto nul = std::find(target.begin(), target.end(), '\0');
  target = target.substr(0, static_cast<std::size_t>(nul - target.begin()));

  // A new file of a name that nothing holds yet. Without a free slot the
  // first try fails with code 4 and nothing is touched.
  core::String temporary;
  files::Handle handle = files::kNoHandle;
  for (int n = 0; n < kTemporaryNames && handle == files::kNoHandle; ++n) {
    temporary.assign(target);
    temporary.append(".~");
    if (n >= 10) temporary.push_back(static_cast<char>('0' + n / 10));
    temporary.push_back(static_cast<char>('0' + n % 10));
    handle = layer.createNew(temporary, files::AttrNormal);
    if (handle == files::kNoHandle && layer.lastError() != files::Code::kExists)
      return core::Value::logical(false);
  }
  if (handle == files::kNoHandle) return core::Value::logical(false);

  bool done = writeWhole(layer, handle, text.asText());
  // What was written is known by its identity, which no other writer of the
  // folder can change the way it can change the temporary's name.
  std::optional<platform::FileIdentity> written;
  if (done) written = layer.identity(handle);
  layer.close(handle);
  done = done && written && layer.lastError() == files::Code::kNone;
  done = done && layer.replace(temporary, target) == 0;
  if (!done) {
    layer.remove(temporary);
    return core::Value::logical(false);
  }
  // The log's name must now be the file that was written, not whatever was
  // put at the temporary's name after the write (a link, another file).
  return core::Value::logical(layer.names(target, *written));
}

}  // namespace qn::errors
