/*
 * Answers FILE and FERASE by checking the first argument and passing its text to the layer.
 */
#include "files/file_procedures.h"

#include "files/file_layer.h"

namespace qn::files {

core::Value FILE(FileLayer& layer, core::Args args) {
  const core::Value& name = core::arg(args, 0);
  if (!name.isText()) return core::Value::logical(false);
  return core::Value::logical(layer.exists(name.asText()));
}

core::Value FERASE(FileLayer& layer, core::Args args) {
  // Set before the argument check, so that the early -1 also leaves this code.
  layer.setLastError(Code::kEraseDefault);
  const core::Value& name = core::arg(args, 0);
  if (!name.isText()) return core::Value::integer(-1);
  return core::Value::integer(layer.remove(name.asText()));
}

}  // namespace qn::files
