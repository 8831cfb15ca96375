/*
 * Measures how fast one thread, then eight, can push formatted lines through the shared logger.
 * Thread 0 sets up the log folder and file output before its loop and tears them down after it,
 * while the other threads just log.
 */
#include "base/BasicLogger.h"
#include "base/BasicLoggerFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace LoggerBenchCases {

namespace {

// Lines per second through the process logger into a rotating file on tmpfs,
// with no console output.
class LoggerToTmpfs {
 public:
  LoggerToTmpfs() {
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    std::string pattern = "/dev/shm/lumora-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    BasicLogger::release();
    BasicLogger::instance()->clearOutputs();
    BasicLogger::addFileOutput((folder + "/bench.log").c_str(), true, 2, 1 << 20);
  }
  ~LoggerToTmpfs() {
    BasicLogger::release();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

 private:
  std::string folder;
};

LoggerToTmpfs* fixture = nullptr;

void BM_LoggerLines(benchmark::State& state) {
  if (state.thread_index() == 0) fixture = new LoggerToTmpfs;
  BasicLogger* logger = nullptr;
  int line = 0;
  for (auto _ : state) {
    // Fetched inside the loop because the benchmark threads start iterating together, after thread
    // 0 has replaced the logger; a pointer taken earlier could be stale.
    if (logger == nullptr) logger = BasicLogger::instance();
    logger->message("clip %s frame %d decoded in %.3f ms", "A001C002_190307_R1AB.mov", ++line, 4.25);
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete fixture;
    fixture = nullptr;
  }
}

BENCHMARK(BM_LoggerLines)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

}  // namespace LoggerBenchCases
