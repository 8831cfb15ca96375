/*
 * Sends each piece to stdout and flushes after one holding a line feed, so lines also appear
 * promptly when stdout is a pipe.
 */
#include "base/BasicLoggerConsole.h"

#include <cstdio>
#include <cstring>

BasicLoggerConsole::BasicLoggerConsole() : BasicLoggerOutput("console") {}

void BasicLoggerConsole::write(const char* text) {
  std::fputs(text, stdout);
  if (std::strchr(text, '\n') != nullptr) std::fflush(stdout);
}
