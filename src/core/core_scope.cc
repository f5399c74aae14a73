/*
 * Supplies the definition that matches the QN_DECLARE_INSTALLED ending the header.
 */
#include "core/core_scope.h"

QN_DEFINE_INSTALLED(qn::core::CoreScope);
