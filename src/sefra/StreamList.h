#pragma once

#include <memory>
#include <vector>

class ErrorValue;

namespace sefra {

class Stream;
class StreamJob;

// The streams an image's data was last worked on with, one per device index,
// and a default stream; synchronize waits for all of them. Owned by one
// thread: not guarded.
class StreamList {
 public:
  StreamList();
  StreamList(const StreamList&) = delete;
  StreamList& operator=(const StreamList&) = delete;
  ~StreamList();

  void synchronize();
  ErrorValue getStream(StreamJob& job);
  ErrorValue getDefaultStream(StreamJob& job);
  size_t size() const { return streams.size(); }
  Stream* at(size_t index) const { return streams[index].get(); }

 private:
  std::vector<std::unique_ptr<Stream>> streams;
  std::unique_ptr<Stream> defaultStream;
};

}  // namespace sefra
