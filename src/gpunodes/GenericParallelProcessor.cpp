/*
 * Forwards the settings and the run to a privately owned implementation object, passing itself
 * along as the source of the parts.
 */
#include "gpunodes/GenericParallelProcessor.h"

#include "base/ErrorValue.h"
#include "gpunodes/GenericParallelProcessorImpl.h"

namespace sefra {

GenericParallelProcessor::GenericParallelProcessor() : impl(std::make_unique<GenericParallelProcessorImpl>()) {}

// Defined here, where the implementation type is complete, because the unique_ptr needs that to
// delete it.
GenericParallelProcessor::~GenericParallelProcessor() = default;

ErrorValue GenericParallelProcessor::setThreadingModel(int model) {
  impl->threadingModel = model;
  return ErrorValue();
}

ErrorValue GenericParallelProcessor::setNumThreads(int parts) {
  // 0 is accepted and makes process succeed without running a part.
  if (parts < 0) return ErrorValue("Invalid number of parts %d", parts);
  impl->numThreads = parts;
  return ErrorValue();
}

int GenericParallelProcessor::getNumThreads() const { return impl->numThreads; }

ErrorValue GenericParallelProcessor::setActive(ThreadPool* pool) {
  impl->active = pool;
  return ErrorValue();
}

ErrorValue GenericParallelProcessor::process() { return impl->process(this); }

}  // namespace sefra
