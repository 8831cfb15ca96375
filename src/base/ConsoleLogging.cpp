#include "base/ConsoleLogging.h"

#include "base/BasicLogger.h"
#include "base/BasicLoggerOutput.h"

void showOnlyProblemsOnConsole() {
  // The logger first: adding the console to a new logger resets its switches.
  BasicLogger::instance();
  if (BasicLoggerOutput* console = BasicLogger::consoleOutput()) {
    console->setMessageEnabled(false);
    console->setDebugEnabled(false);
  }
}
