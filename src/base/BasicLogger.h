#pragma once

#include "base/LogLevelSwitches.h"

#include <cstdarg>
#include <mutex>
#include <vector>

class BasicLoggerOutput;
class BasicLoggerFile;

// The process-wide logger. Each message becomes one line per output: local
// time stamp, level tag, text, line feed. Lines of different threads never
// interleave. Levels are those of BasicLoggerOutput (ERR, WAR, MSG, DBG).
class BasicLogger {
 public:
  // Default and largest line length, in bytes of the formatting buffer.
  static constexpr int kDefaultLineLength = 512;
  static constexpr int kMaxLineLength = 65536;

  BasicLogger();
  virtual ~BasicLogger();
  BasicLogger(const BasicLogger&) = delete;
  BasicLogger& operator=(const BasicLogger&) = delete;

  // The facility. instance creates the logger with a console output on first
  // use; it is null only when that creation failed.
  static BasicLogger* instance();
  static void create();
  // Installs a logger made elsewhere; the facility never deletes it.
  static void setInstance(BasicLogger* logger);
  // Creates the facility's file output and adds it to the logger; a file
  // output made earlier by this call is replaced.
  static void addFileOutput(const char* fileName, bool rotate, int backups, int maxBytes);
  static BasicLoggerFile* fileOutput();
  // The facility's console output, or null before the logger is made.
  static BasicLoggerOutput* consoleOutput();
  // Switches all levels of the facility's console output.
  static void setConsoleLevels(bool on);
  // Leaves the facility's console output as the only output.
  static void resetOutputs();
  // Deletes the logger (unless installed from outside) and the facility's
  // outputs. Runs once at process exit as well.
  static void release();

  // Printf-style logging; the whole call holds the front lock.
  [[gnu::format(printf, 2, 3)]] void error(const char* format, ...);
  [[gnu::format(printf, 2, 3)]] void warning(const char* format, ...);
  [[gnu::format(printf, 2, 3)]] void message(const char* format, ...);
  [[gnu::format(printf, 2, 3)]] void debug(const char* format, ...);
  // The same without the front lock.
  void errorV(const char* format, va_list args);
  void warningV(const char* format, va_list args);
  void messageV(const char* format, va_list args);
  void debugV(const char* format, va_list args);
  // Formats the message (cut to lineLength - 1 characters; a null format gives
  // an empty text) and hands it to every output.
  void log(int level, const char* format, va_list args);

  void setErrorEnabled(bool on);
  void setWarningEnabled(bool on);
  void setMessageEnabled(bool on);
  void setDebugEnabled(bool on);
  void setAllEnabled(bool on);
  bool isErrorEnabled() const;
  bool isWarningEnabled() const;
  bool isMessageEnabled() const;
  bool isDebugEnabled() const;
  bool allLevelsDisabled() const;

  // Appends an output (null is ignored); it takes the logger's level switches
  // and stays the caller's.
  void addOutput(BasicLoggerOutput* output);
  void clearOutputs();

  int getLineLength() const { return lineLength; }

 private:
  void setEnabled(int level, bool on);
  void logHoldingFrontLock(int level, const char* format, va_list args);
  void logIfEnabled(int level, const char* format, va_list args);
  void removeOutput(BasicLoggerOutput* output);

  LogLevelSwitches<4> switches;
  int lineLength = kDefaultLineLength;
  std::vector<BasicLoggerOutput*> outputs;
  std::vector<char> buffer;
  std::mutex frontLock;
  std::mutex writeLock;
};
