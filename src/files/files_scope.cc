/*
 * Holds the definition that goes with the header's QN_DECLARE_INSTALLED.
 */
#include "files/files_scope.h"

QN_DEFINE_INSTALLED(qn::files::FilesScope);
