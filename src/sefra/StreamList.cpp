/*
 * Creates streams on demand through the job that needs them, keeps them for later jobs and runs
 * each job on its stream. Creation happens once per device index.
 */
#include "sefra/StreamList.h"

#include "base/ErrorValue.h"
#include "sefra/Device.h"
#include "sefra/Stream.h"
#include "sefra/StreamJob.h"

namespace sefra {

StreamList::StreamList() = default;

StreamList::~StreamList() {
  defaultStream.reset();
  streams.clear();
}

void StreamList::synchronize() {
  if (defaultStream) defaultStream->synchronize();
  for (const std::unique_ptr<Stream>& stream : streams) {
    if (stream) stream->synchronize();
  }
}

ErrorValue StreamList::getStream(StreamJob& job) {
  const int index = job.getDevice().getIndex();
  if (index < 0) return ErrorValue("Invalid device index %d", index);
  // Index 2 in an empty list makes three entries; 0 and 1 stay null, which synchronize skips.
  if (static_cast<size_t>(index) >= streams.size()) streams.resize(static_cast<size_t>(index) + 1);
  std::unique_ptr<Stream>& entry = streams[static_cast<size_t>(index)];
  if (!entry) entry = job.createStream();
  return job.run(*entry);
}

ErrorValue StreamList::getDefaultStream(StreamJob& job) {
  if (!defaultStream) defaultStream = job.createStream();
  return job.run(*defaultStream);
}

}  // namespace sefra
