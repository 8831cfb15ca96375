/*
 * Writes log pieces to standard output; one entry from writeEntry costs four writes and flushes.
 */
#include "base/vesta/BasicLoggerConsole.h"

#include <cstdio>

namespace VestaLogging {

BasicLoggerConsole::BasicLoggerConsole() : BasicLoggerOutput("console") {}

void BasicLoggerConsole::write(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace VestaLogging
