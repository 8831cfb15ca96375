#pragma once

#include "base/LogLevelSwitches.h"

#include <string>

namespace VestaLogging {

// Log levels of the QuickTime layer's logger.
enum Level : int { Err = 0, Warn = 1, Info = 2, Debug1 = 3, Debug2 = 4 };
constexpr int kLevelCount = 5;

// Where the QuickTime layer's lines go; each output has its own switches.
class BasicLoggerOutput {
 public:
  explicit BasicLoggerOutput(const std::string& name);
  virtual ~BasicLoggerOutput();
  BasicLoggerOutput(const BasicLoggerOutput&) = delete;
  BasicLoggerOutput& operator=(const BasicLoggerOutput&) = delete;

  virtual void write(const char* text) = 0;
  virtual void beforeWrite(const char* text);

  // Runs the rotation hook for every message, then writes the line (time
  // stamp, tag, text, line feed) when this output's switch of the level is on.
  void writeEntry(int level, const char* text);

  void setLevelEnabled(int level, bool on) { switches.set(level, on); }
  void setAllLevelsEnabled(bool on) { switches.setAll(on); }
  bool isLevelEnabled(int level) const { return switches.isOn(level); }
  const std::string& name() const { return outputName; }

 private:
  LogLevelSwitches<kLevelCount> switches;
  std::string outputName;
};

}  // namespace VestaLogging
