/*
 * Keeps a list of device descriptions in the order they were added, duplicates included, and
 * answers lookups from it. Enumeration is separate: it describes the current context without
 * adding anything to the list.
 */
#include "sefra/DeviceManager.h"

#include "sefra/CudaDeviceContext.h"
#include "sefra/OpenClDeviceContext.h"
#include "sefra/OpenGlDeviceContext.h"

namespace sefra {

template <typename D>
ErrorValue DeviceManager<D>::addDevice(const D& device) {
  switch (device.getFramework()) {
    case kFrameworkOpenCl: return ErrorValue("compiled without OpenCL support");
    case kFrameworkCuda: return ErrorValue("compiled without CUDA support");
    default: mDevices.push_back(device); return ErrorValue();
  }
}

template <typename D>
std::vector<D> DeviceManager<D>::enumerateDevices() const {
  // A default-constructed D reveals the framework of this instantiation, so the other frameworks
  // return an empty list before any OpenGL call.
  D device;
  if (device.getFramework() != kFrameworkOpenGl) return {};
  device.setDeviceIndex(0);
  device.readCurrentContextStrings();
  return {device};
}

template <typename D>
ErrorValue DeviceManager<D>::findDevice(D& device) const {
  // The argument is both query and result: the first match replaces it, filling in the texts and
  // handle the query lacked. A query without a window handle matches on framework and index alone.
  // When nothing matches it stays unchanged.
  for (const D& known : mDevices) {
    if (known == device) {
      device = known;
      return ErrorValue();
    }
  }
  return ErrorValue("DeviceManager: device not found");
}

template <typename D>
ErrorValue DeviceManager<D>::getFirstDevice(D& device) const {
  if (mDevices.empty()) return ErrorValue("DeviceManager: no device found");
  device = mDevices.front();
  return ErrorValue();
}

template class DeviceManager<OpenGlDeviceContext>;
template class DeviceManager<OpenClDeviceContext>;
template class DeviceManager<CudaDeviceContext>;

}  // namespace sefra
