#pragma once

#include <vector>

#include "base/ErrorValue.h"
#include "sefra/CudaDeviceContext.h"
#include "sefra/DeviceManagerBase.h"
#include "sefra/OpenClDeviceContext.h"
#include "sefra/OpenGlDeviceContext.h"

namespace sefra {

// The known devices of one framework (instantiated for the OpenGL, OpenCL and
// CUDA device contexts; only OpenGL devices can be added in this build).
template <typename D>
class DeviceManager : public DeviceManagerBase {
 public:
  explicit DeviceManager(Gpu* gpu) : DeviceManagerBase(gpu) {}

  ErrorValue addDevice(const D& device);
  // OpenGL: one device described by the context current on the calling thread.
  std::vector<D> enumerateDevices() const;
  ErrorValue findDevice(D& device) const;
  ErrorValue getFirstDevice(D& device) const;

 private:
  std::vector<D> mDevices;
};

// The element types must be complete here: an explicit instantiation
// declaration instantiates the implicit destructor, and with it the vector's.
extern template class DeviceManager<OpenGlDeviceContext>;
extern template class DeviceManager<OpenClDeviceContext>;
extern template class DeviceManager<CudaDeviceContext>;

}  // namespace sefra
