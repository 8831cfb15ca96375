#pragma once

#include "support/RecordingOutput.h"

namespace TestSupport {

// Records what the process logger writes while it lives, with the console
// silenced meanwhile; afterwards the logger has its console output alone again.
class LogCapture : public RecordingOutput {
 public:
  LogCapture();
  ~LogCapture() override;
};

}  // namespace TestSupport
