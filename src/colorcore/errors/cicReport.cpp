/*
 * Hands each report, unformatted, to the callback in one shared atomic slot, which starts as the
 * standard error printer and can be swapped while other threads report.
 */
#include "colorcore/errors/cicReport.h"

#include <atomic>
#include <cstdio>

#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

std::atomic<CicReportCallback>& reportSlot() {
  // Being local, the slot is built on first use, so a report made during another file's static
  // initialisation already finds the default callback.
  static std::atomic<CicReportCallback> slot{&cicDefaultReport};
  return slot;
}

}  // namespace

void cicReport(const char* where, const char* format, ...) {
  // Loaded once, so the null test and the call use the same pointer even if another thread swaps
  // it between them.
  CicReportCallback callback = reportSlot().load();
  if (callback == nullptr) return;
  va_list args;
  va_start(args, format);
  callback(where, format, args);
  va_end(args);
}

CicReportCallback cicSetReportCallback(CicReportCallback callback) {
  return reportSlot().exchange(callback);
}

void cicDefaultReport(const char* where, const char* format, va_list args) {
  std::fprintf(stderr, "%s: ", where != nullptr ? where : "");
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

void cicReportSignal(const CicSignal& signal) {
  cicReport(signal.where(), "%s", signal.message());
}

}  // namespace CameraImageCore
