#include "platform/platform.h"

QN_DEFINE_INSTALLED(qn::platform::Platform);
