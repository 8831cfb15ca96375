#pragma once

#include <memory>

class ErrorValue;

namespace sefra {

class Device;
class Stream;

// Work that runs on a device's stream and can make that stream.
class StreamJob {
 public:
  virtual ~StreamJob() = default;
  virtual Device& getDevice() = 0;
  virtual std::unique_ptr<Stream> createStream() = 0;
  virtual ErrorValue run(Stream& stream) = 0;
};

}  // namespace sefra
