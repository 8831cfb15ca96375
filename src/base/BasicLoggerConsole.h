#pragma once

#include "base/BasicLoggerOutput.h"

// The process logger's console output: standard output, flushed once per line.
class BasicLoggerConsole : public BasicLoggerOutput {
 public:
  BasicLoggerConsole();
  void write(const char* text) override;
};
