#pragma once

#include <memory>
#include <string>

namespace sefra {

class Stream;

// A compute device. This build has no CUDA or OpenCL, so no device makes
// streams of its own; stream jobs make them.
class Device {
 public:
  explicit Device(int index) : index(index) {}
  virtual ~Device();
  virtual std::string describe() const = 0;
  virtual std::unique_ptr<Stream> createStream();

  int getIndex() const { return index; }
  std::string getName() const { return name; }
  int getMajor() const { return major; }
  int getMinor() const { return minor; }

 protected:
  std::string name;
  std::string vendor;
  int index;
  int major = 0;
  int minor = 0;
};

}  // namespace sefra
