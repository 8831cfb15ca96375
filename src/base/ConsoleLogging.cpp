#include "base/ConsoleLogging.h"

#include "base/BasicLogger.h"
#include "base/BasicLoggerOutput.h"
#include "base/vesta/BasicLoggerOutput.h"
#include "base/vesta/Logging.h"

void showOnlyProblemsOnConsole() {
  // The logger first: adding the console to a new logger resets its switches.
  BasicLogger::instance();
  if (BasicLoggerOutput* console = BasicLogger::consoleOutput()) {
    console->setMessageEnabled(false);
    console->setDebugEnabled(false);
  }
  for (int level : {VestaLogging::Info, VestaLogging::Debug1, VestaLogging::Debug2})
    VestaLogging::setConsoleLevelEnabled(level, false);
}
