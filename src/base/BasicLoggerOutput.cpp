/*
 * Builds each line from four write calls after one beforeWrite. It takes no lock, so callers must
 * keep threads apart.
 */
#include "base/BasicLoggerOutput.h"

#include "base/LogTimeStamp.h"

namespace {
// Indexed by level, so the order must match LogLevel.
const char* const kTags[] = {" ERR: ", " WAR: ", " MSG: ", " DBG: "};
}

BasicLoggerOutput::BasicLoggerOutput(const std::string& name) : outputName(name) {}

BasicLoggerOutput::~BasicLoggerOutput() = default;

void BasicLoggerOutput::beforeWrite(const char*) {}

void BasicLoggerOutput::writeEntry(int level, const char* text) {
  // The kTags index below relies on this test.
  if (!switches.isOn(level)) return;
  beforeWrite(text);
  write(logTimeStampNow().c_str());
  write(kTags[level]);
  write(text);
  write("\n");
}
