#pragma once

#include "sefra/DeviceContext.h"

namespace sefra {

// An OpenCL device; this build has no OpenCL, so only requests name it.
class OpenClDeviceContext : public DeviceContext {
 public:
  OpenClDeviceContext() : DeviceContext(kFrameworkOpenCl, 0) {}
};

}  // namespace sefra
