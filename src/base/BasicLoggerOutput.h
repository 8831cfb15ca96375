#pragma once

#include "base/LogLevelSwitches.h"

#include <string>

// Log levels of the process logger.
enum LogLevel : int { LogErr = 0, LogWar = 1, LogMsg = 2, LogDbg = 3 };

// Where the process logger's lines go. Each output has its own level switches.
class BasicLoggerOutput {
 public:
  explicit BasicLoggerOutput(const std::string& name);
  virtual ~BasicLoggerOutput();
  BasicLoggerOutput(const BasicLoggerOutput&) = delete;
  BasicLoggerOutput& operator=(const BasicLoggerOutput&) = delete;

  // Puts a piece of text out.
  virtual void write(const char* text) = 0;
  // Called once per line before anything of it is written.
  virtual void beforeWrite(const char* text);

  // Writes one line: local time stamp, level tag, text, line feed. Nothing for
  // a level that is switched off here or outside 0 to 3.
  void writeEntry(int level, const char* text);

  void setErrorEnabled(bool on) { switches.set(LogErr, on); }
  void setWarningEnabled(bool on) { switches.set(LogWar, on); }
  void setMessageEnabled(bool on) { switches.set(LogMsg, on); }
  void setDebugEnabled(bool on) { switches.set(LogDbg, on); }
  void setAllEnabled(bool on) { switches.setAll(on); }
  void setEnabled(int level, bool on) { switches.set(level, on); }
  bool isEnabled(int level) const { return switches.isOn(level); }

  const std::string& name() const { return outputName; }

 private:
  LogLevelSwitches<4> switches;
  std::string outputName;
};
