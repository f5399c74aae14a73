/*
 * Both procedures hand a text argument to the file layer of the installed scope and answer by
 * themselves, without a file operation, when it is not a text.
 */
#include "files/file_procedures.h"

#include "files/file_layer.h"
#include "files/files_scope.h"

namespace qn::files {

core::Value FILE(core::Args args) {
  const core::Value& name = core::arg(args, 0);
  if (!name.isText()) return core::Value::logical(false);
  FileLayer& layer = platform::Installed<FilesScope>::get().layer();
  return core::Value::logical(layer.exists(name.asText()));
}

core::Value FERASE(core::Args args) {
  FileLayer& layer = platform::Installed<FilesScope>::get().layer();
  // Set before the argument check, so the -1 for a non-text leaves this code behind.
  layer.setLastError(Code::kEraseDefault);
  const core::Value& name = core::arg(args, 0);
  if (!name.isText()) return core::Value::integer(-1);
  return core::Value::integer(layer.remove(name.asText()));
}

}  // namespace qn::files
