#pragma once

#include "base/StringFunctions.h"

#include <memory>

namespace VestaLib {
class ErrorValue;
}

namespace VestaLogging {

class BasicLogger;

// Creates the process's QuickTime-layer logger, once: a rotating file output
// (two older files, 10000 bytes) and a console output. A bare file name is
// put in the running program's state folder (see userStateDirectory), made
// when missing; without one there is no file output. A name with a folder is
// taken as given. A null name stands for "vestaMessages".
void createLogger(const char* fileName);

// Switches a level of the logger's console output, now or when the logger is
// created; the file output keeps every level.
void setConsoleLevelEnabled(int level, bool on);

// The logger, created with "vestaMessages" on first use.
std::shared_ptr<BasicLogger> getLogger();

// Front-ends at ERR, WARN, INFO, DBG1 and DBG2.
[[gnu::format(printf, 1, 2)]] void vestaLogError(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void vestaLogWarning(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void vestaLogInfo(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void vestaLogDebug1(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void vestaLogDebug2(const char* format, ...);

// An error value whose message names its source position
// ("[file:line][function][code] message"), logged at ERR.
[[gnu::format(printf, 5, 6)]] VestaLib::ErrorValue makeError(int code, const char* sourceFile, int line,
                                                             const char* function, const char* format, ...);

// The library offers the base layer's formatting functions under its own name.
using ::formatAlloc;
using ::formatString;

}  // namespace VestaLogging
