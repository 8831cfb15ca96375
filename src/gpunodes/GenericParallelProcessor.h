#pragma once

#include <memory>

#include "gpunodes/ParallelParts.h"

class ErrorValue;
class ThreadPool;

namespace sefra {

class GenericParallelProcessorImpl;

// Runs one piece of work split into parts 0 .. n-1 and merges their errors
// into one result. Threading models: 0 on the shared pool (the last part on
// the calling thread), 1 one after another on the calling thread, 2 each part
// on a thread of its own. Settings are changed only while no process runs.
class GenericParallelProcessor : public ParallelParts {
 public:
  GenericParallelProcessor();
  GenericParallelProcessor(const GenericParallelProcessor&) = delete;
  GenericParallelProcessor& operator=(const GenericParallelProcessor&) = delete;
  virtual ~GenericParallelProcessor();

  ErrorValue setThreadingModel(int model);
  // A negative number of parts is refused and the setting kept.
  ErrorValue setNumThreads(int parts);
  int getNumThreads() const;
  // The pool of model 0; not owned.
  ErrorValue setActive(ThreadPool* pool);

  // Returns when every part has finished.
  virtual ErrorValue process();

  // The work of one part (see ParallelParts).
  ErrorValue processPart(int part) override = 0;

 private:
  std::unique_ptr<GenericParallelProcessorImpl> impl;
};

}  // namespace sefra
