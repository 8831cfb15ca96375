#pragma once

#include "sefra/DeviceContext.h"

namespace sefra {

// A CUDA device; this build has no CUDA, so only requests name it.
class CudaDeviceContext : public DeviceContext {
 public:
  CudaDeviceContext() : DeviceContext(kFrameworkCuda, 0) {}
};

}  // namespace sefra
