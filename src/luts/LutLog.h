#pragma once

#include "base/ErrorValue.h"

// The LUT library's log lines, at the process logger's ERR and DBG levels.
namespace LutLog {
void error(const char* format, ...) LUMORA_PRINTF(1, 2);
void debug(const char* format, ...) LUMORA_PRINTF(1, 2);
}  // namespace LutLog
