/*
 * Turns a message into four write calls on the derived output, after its hook has seen the text.
 */
#include "base/vesta/BasicLoggerOutput.h"

#include "base/LogTimeStamp.h"

namespace VestaLogging {

namespace {
// Indexed by level, so the order must follow the Level enum: entry 1 belongs to Warn.
const char* const kTags[kLevelCount] = {" ERR: ", " WARN: ", " INFO: ", " DBG1: ", " DBG2: "};
}

BasicLoggerOutput::BasicLoggerOutput(const std::string& name) : outputName(name) {}

BasicLoggerOutput::~BasicLoggerOutput() = default;

void BasicLoggerOutput::beforeWrite(const char*) {}

void BasicLoggerOutput::writeEntry(int level, const char* text) {
  beforeWrite(text);
  if (!switches.isOn(level)) return;
  write(logTimeStampNow().c_str());
  write(kTags[level]);
  write(text);
  write("\n");
}

}  // namespace VestaLogging
