/*
 * Keeps the one logger of the process and the functions that write to it. The front-ends format
 * their arguments into a local buffer and pass the finished text to getLogger, which creates the
 * logger on first use. One mutex guards the shared state here, while BasicLogger has its own lock
 * for messages. A file name given to createLogger counts only while no logger exists.
 */
#include "base/vesta/Logging.h"

#include "base/DiagnosticUtilities.h"
#include "base/Folders.h"
#include "base/LogLevelSwitches.h"
#include "base/vesta/BasicLogger.h"
#include "base/vesta/BasicLoggerConsole.h"
#include "base/vesta/BasicLoggerFile.h"
#include "base/vesta/ErrorValue.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace VestaLogging {

namespace {

constexpr const char* kDefaultFileName = "vestaMessages";
constexpr int kBackups = 2;
constexpr int kMaxBytes = 10000;
constexpr size_t kMessageBufferSize = 2048;
constexpr size_t kSignatureScanLimit = 10000;

struct CurrentLogger {
  std::mutex lock;
  std::shared_ptr<BasicLogger> logger;
  // The console output of the logger (owned by it) and the switches it gets.
  BasicLoggerConsole* console = nullptr;
  LogLevelSwitches<kLevelCount> consoleSwitches;
};

CurrentLogger& current() {
  // A local static is built on the first call, and thread-safely, so logging also works while
  // other static objects are being initialised.
  static CurrentLogger state;
  return state;
}

// A bare file name lives in the state folder of the running program, never
// in whatever folder it was started from; a name with a folder is taken as
// given. Empty when there is no state folder or it cannot be made.
std::string logFilePath(const std::string& fileName) {
  // A slash anywhere counts as a folder, so "./a" stays relative to the working folder.
  if (fileName.find('/') != std::string::npos) return fileName;
  const char* program = program_invocation_short_name;
  const std::string folder = userStateDirectory(program != nullptr && *program != '\0' ? program : "lumora");
  if (folder.empty()) return std::string();
  std::error_code error;
  // With an error_code the call reports failure without throwing, and a folder that already exists
  // is no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "Could not create the log folder '%s': %s\n", folder.c_str(), error.message().c_str());
    return std::string();
  }
  // Joined without a separator, which relies on the folder ending in a slash.
  return folder + fileName;
}

void logFormatted(int level, const char* format, va_list args) {
  char text[kMessageBufferSize] = {};
  if (format != nullptr) std::vsnprintf(text, sizeof text, format, args);
  // The text goes through "%s" so that a percent sign in it is not read as a format. Of the 2047
  // characters that fit here, the logger keeps 511.
  getLogger()->log(level, "%s", text);
}

// The bare function name of a signature; a signature holding a character
// outside the printable range before its parameter list is kept whole.
std::string printableFunctionName(const char* signature) {
  if (signature == nullptr) return {};
  for (size_t i = 0; i < kSignatureScanLimit && signature[i] != '\0' && signature[i] != '('; ++i) {
    unsigned char c = static_cast<unsigned char>(signature[i]);
    if (c < ' ' || c > '~') return signature;
  }
  return functionNameOnly(signature);
}

}  // namespace

void createLogger(const char* fileName) {
  CurrentLogger& state = current();
  // Held from the check to the store, so two threads cannot both create a logger.
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.logger) return;
  auto logger = std::make_shared<BasicLogger>();
  const std::string path = logFilePath(fileName != nullptr ? fileName : kDefaultFileName);
  if (!path.empty()) logger->addOutput(new BasicLoggerFile(path.c_str(), true, kBackups, kMaxBytes));
  auto* console = new BasicLoggerConsole;
  // Switches set before the logger existed were kept in the state and reach the console here.
  for (int level = 0; level < kLevelCount; ++level)
    console->setLevelEnabled(level, state.consoleSwitches.isOn(level));
  logger->addOutput(console);
  state.console = console;
  state.logger = logger;
}

std::shared_ptr<BasicLogger> getLogger() {
  CurrentLogger& state = current();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.logger) return state.logger;
  }
  // The lock is released first, because createLogger takes the same mutex. If another thread
  // creates the logger in between, createLogger returns early and the second read finds that
  // logger.
  createLogger(kDefaultFileName);
  std::lock_guard<std::mutex> guard(state.lock);
  return state.logger;
}

void setConsoleLevelEnabled(int level, bool on) {
  CurrentLogger& state = current();
  std::lock_guard<std::mutex> guard(state.lock);
  // Remembered for a logger created later. The logger's own switch for the level still has to be
  // on for a line to appear.
  state.consoleSwitches.set(level, on);
  if (state.console != nullptr) state.console->setLevelEnabled(level, on);
}

void vestaLogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFormatted(Err, format, args);
  va_end(args);
}

void vestaLogWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFormatted(Warn, format, args);
  va_end(args);
}

void vestaLogInfo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFormatted(Info, format, args);
  va_end(args);
}

void vestaLogDebug1(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFormatted(Debug1, format, args);
  va_end(args);
}

void vestaLogDebug2(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFormatted(Debug2, format, args);
  va_end(args);
}

// The text can be cut three times: to 2047 characters here, to 1023 together with its position
// prefix in ErrorValue, and to 511 in the log. The returned value can therefore hold more than the
// logged line.
VestaLib::ErrorValue makeError(int code, const char* sourceFile, int line, const char* function,
                               const char* format, ...) {
  char text[kMessageBufferSize] = {};
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  VestaLib::ErrorValue error(code, "[%s:%d][%s][%d] %s", fileNameOnly(sourceFile).c_str(), line,
                             printableFunctionName(function).c_str(), code, text);
  getLogger()->log(Err, "%s", error.message.c_str());
  return error;
}

}  // namespace VestaLogging
