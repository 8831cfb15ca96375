/*
 * Formats each message once into a buffer the logger owns, then hands the text to each attached
 * output. One process-wide Facility keeps the current logger along with the console and file
 * outputs; instance makes the logger on first use and release takes everything down. The
 * printf-style calls hold frontLock, test the level and go on to log, which takes writeLock; the
 * va_list calls go the same way without frontLock. A logger keeps its outputs as plain pointers
 * and never deletes them.
 */
#include "base/BasicLogger.h"

#include "base/BasicLoggerConsole.h"
#include "base/BasicLoggerFile.h"
#include "base/Environment.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// The facility's state. It is never destroyed, so that the exit-time release
// and late loggers still find it.
struct Facility {
  // Serialises create, setInstance and release. instance reads the logger pointer without it.
  std::mutex creationLock;
  std::atomic<BasicLogger*> logger{nullptr};
  // The logger last passed to setInstance, or null once create has made one. release compares
  // against it to decide whether the logger is the facility's to delete.
  BasicLogger* installed = nullptr;
  BasicLoggerConsole* console = nullptr;
  BasicLoggerFile* file = nullptr;
  std::once_flag exitReleaseRegistered;
};

Facility& facility() {
  static Facility* state = new Facility;
  return *state;
}

// Both create and setInstance come here. Without call_once each call would register another run of
// release at exit.
void registerExitRelease() {
  std::call_once(facility().exitReleaseRegistered, [] { std::atexit(BasicLogger::release); });
}

BasicLoggerConsole* facilityConsole() {
  Facility& f = facility();
  if (f.console == nullptr) f.console = new BasicLoggerConsole;
  return f.console;
}

// KOVA_LOGGER_LINELEN when it holds a positive number, capped so that a huge
// value cannot make every message allocate gigabytes.
int lineLengthFromEnvironment() {
  // strtol reads leading digits only: "120abc" gives 120, "abc" gives 0 and so the default 512,
  // and "100000" is cut to 65536. The range tests run on the long, before the narrowing to int.
  std::string text;
  if (!environmentValue("KOVA_LOGGER_LINELEN", text)) return BasicLogger::kDefaultLineLength;
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value <= 0) return BasicLogger::kDefaultLineLength;
  if (value > BasicLogger::kMaxLineLength) return BasicLogger::kMaxLineLength;
  return static_cast<int>(value);
}

}  // namespace

// The length is at least 1, which log relies on when it stores a terminator in buffer[0].
BasicLogger::BasicLogger() : lineLength(lineLengthFromEnvironment()) {
  buffer.resize(static_cast<size_t>(lineLength));
}

BasicLogger::~BasicLogger() = default;

// The usual path is one atomic load and no lock. The second load still gives null when create ran
// out of memory.
BasicLogger* BasicLogger::instance() {
  BasicLogger* logger = facility().logger.load(std::memory_order_acquire);
  if (logger != nullptr) return logger;
  create();
  return facility().logger.load(std::memory_order_acquire);
}

void BasicLogger::create() {
  registerExitRelease();
  Facility& f = facility();
  std::lock_guard<std::mutex> guard(f.creationLock);
  // Two threads may both have seen null in instance; the one that gets the lock second finds the
  // first one's logger here and leaves it alone.
  if (f.logger.load(std::memory_order_acquire) != nullptr) return;
  try {
    auto* logger = new BasicLogger;
    // A stale pointer here could equal the new logger's address, and release would then fail to
    // delete it.
    f.installed = nullptr;
    logger->addOutput(facilityConsole());
    // Published only after the console is attached, so a thread that loads the pointer finds a
    // complete logger.
    f.logger.store(logger, std::memory_order_release);
  } catch (const std::bad_alloc&) {
    std::fputs("ERROR: Could not initialise error logging system.\n", stderr);
  }
}

// The outputs of the new logger are left as they are: the facility's console is not added to it.
// After a null argument the next instance call creates a logger again.
void BasicLogger::setInstance(BasicLogger* logger) {
  registerExitRelease();
  Facility& f = facility();
  std::lock_guard<std::mutex> guard(f.creationLock);
  f.installed = logger;
  f.logger.store(logger, std::memory_order_release);
}

void BasicLogger::addFileOutput(const char* fileName, bool rotate, int backups, int maxBytes) {
  BasicLogger* logger = instance();
  // Built before the old output is touched, so an exception thrown here leaves the old one in
  // place.
  auto* output = new BasicLoggerFile(fileName, rotate, backups, maxBytes);
  Facility& f = facility();
  if (f.file != nullptr) {
    // The previous file output leaves the logger before it is deleted.
    if (logger != nullptr) logger->removeOutput(f.file);
    // removeOutput has waited for writeLock, so no log call of this logger is still using the old
    // output.
    delete f.file;
  }
  f.file = output;
  if (logger != nullptr) logger->addOutput(output);
}

BasicLoggerFile* BasicLogger::fileOutput() { return facility().file; }

BasicLoggerOutput* BasicLogger::consoleOutput() { return facility().console; }

// Does nothing without a logger rather than creating one. Outputs are only detached: the file
// output still exists and fileOutput still returns it.
void BasicLogger::resetOutputs() {
  BasicLogger* logger = facility().logger.load(std::memory_order_acquire);
  if (logger == nullptr) return;
  logger->clearOutputs();
  logger->addOutput(facilityConsole());
}

void BasicLogger::setConsoleLevels(bool on) {
  if (BasicLoggerConsole* console = facility().console) console->setAllEnabled(on);
}

// The logger goes before the outputs it points to. Each pointer is nulled, so the run at exit
// after an explicit call finds nothing left to delete, and a later instance call can start afresh.
void BasicLogger::release() {
  Facility& f = facility();
  std::lock_guard<std::mutex> guard(f.creationLock);
  BasicLogger* logger = f.logger.exchange(nullptr, std::memory_order_acq_rel);
  if (logger != f.installed) delete logger;
  delete f.file;
  f.file = nullptr;
  delete f.console;
  f.console = nullptr;
}

// The logger's own level switches are not tested here; callers do that. The lock covers both
// formatting and output because the buffer is shared. It is not recursive, so an output must not
// log through the same logger while writing.
void BasicLogger::log(int level, const char* format, va_list args) {
  std::lock_guard<std::mutex> guard(writeLock);
  if (format == nullptr) {
    buffer[0] = '\0';
  } else {
    // Cuts overlong text and still terminates it: a buffer of 512 keeps at most 511 characters.
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
  }
  for (BasicLoggerOutput* output : outputs) output->writeEntry(level, buffer.data());
}

// Locks are taken in the order frontLock, then writeLock. A level that is off is dropped before
// any formatting is done.
void BasicLogger::logHoldingFrontLock(int level, const char* format, va_list args) {
  std::lock_guard<std::mutex> guard(frontLock);
  if (switches.isOn(level)) log(level, format, args);
}

void BasicLogger::logIfEnabled(int level, const char* format, va_list args) {
  if (switches.isOn(level)) log(level, format, args);
}

void BasicLogger::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logHoldingFrontLock(LogErr, format, args);
  va_end(args);
}

void BasicLogger::warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logHoldingFrontLock(LogWar, format, args);
  va_end(args);
}

void BasicLogger::message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logHoldingFrontLock(LogMsg, format, args);
  va_end(args);
}

void BasicLogger::debug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logHoldingFrontLock(LogDbg, format, args);
  va_end(args);
}

// These may consume args, so a caller that needs the list again has to va_copy it first.
void BasicLogger::errorV(const char* format, va_list args) { logIfEnabled(LogErr, format, args); }
void BasicLogger::warningV(const char* format, va_list args) { logIfEnabled(LogWar, format, args); }
void BasicLogger::messageV(const char* format, va_list args) { logIfEnabled(LogMsg, format, args); }
void BasicLogger::debugV(const char* format, va_list args) { logIfEnabled(LogDbg, format, args); }

// Overwrites what each output had set for this level. Holding writeLock keeps the change from
// falling in the middle of a line.
void BasicLogger::setEnabled(int level, bool on) {
  std::lock_guard<std::mutex> guard(writeLock);
  for (BasicLoggerOutput* output : outputs) output->setEnabled(level, on);
  switches.set(level, on);
}

void BasicLogger::setErrorEnabled(bool on) { setEnabled(LogErr, on); }
void BasicLogger::setWarningEnabled(bool on) { setEnabled(LogWar, on); }
void BasicLogger::setMessageEnabled(bool on) { setEnabled(LogMsg, on); }
void BasicLogger::setDebugEnabled(bool on) { setEnabled(LogDbg, on); }

// The lock is taken anew for each level, so another thread's message can be logged between two of
// the changes.
void BasicLogger::setAllEnabled(bool on) {
  for (int level = LogErr; level <= LogDbg; ++level) setEnabled(level, on);
}

bool BasicLogger::isErrorEnabled() const { return switches.isOn(LogErr); }
bool BasicLogger::isWarningEnabled() const { return switches.isOn(LogWar); }
bool BasicLogger::isMessageEnabled() const { return switches.isOn(LogMsg); }
bool BasicLogger::isDebugEnabled() const { return switches.isOn(LogDbg); }

bool BasicLogger::allLevelsDisabled() const {
  return !isErrorEnabled() && !isWarningEnabled() && !isMessageEnabled() && !isDebugEnabled();
}

// Replaces the output's own level settings with the logger's. Duplicates are not filtered: an
// output added twice writes each line twice.
void BasicLogger::addOutput(BasicLoggerOutput* output) {
  if (output == nullptr) return;
  for (int level = LogErr; level <= LogDbg; ++level) output->setEnabled(level, switches.isOn(level));
  std::lock_guard<std::mutex> guard(writeLock);
  outputs.push_back(output);
}

void BasicLogger::clearOutputs() {
  std::lock_guard<std::mutex> guard(writeLock);
  outputs.clear();
}

// Removes every entry equal to output, and does nothing if there is none. The object itself is not
// deleted.
void BasicLogger::removeOutput(BasicLoggerOutput* output) {
  std::lock_guard<std::mutex> guard(writeLock);
  std::erase(outputs, output);
}
