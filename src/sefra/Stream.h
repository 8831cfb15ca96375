#pragma once

#include <memory>

namespace sefra {

class Device;

// A command stream on one device; keeps the device alive.
class Stream {
 public:
  explicit Stream(std::shared_ptr<Device> device) : device(std::move(device)) {}
  virtual ~Stream();
  virtual void synchronize() {}
  Device* getDevice() const { return device.get(); }

 private:
  std::shared_ptr<Device> device;
};

}  // namespace sefra
