#pragma once

#include "base/vesta/BasicLoggerOutput.h"

namespace VestaLogging {

// Standard output, flushed after every piece.
class BasicLoggerConsole : public BasicLoggerOutput {
 public:
  BasicLoggerConsole();
  void write(const char* text) override;
};

}  // namespace VestaLogging
