#pragma once

namespace sefra {

class Gpu;

// Link from a GPU resource (or manager) to the GPU object that owns the layer.
class GpuProperty {
 public:
  explicit GpuProperty(Gpu* gpu) : mGpu(gpu) {}
  GpuProperty(const GpuProperty&) = default;
  GpuProperty& operator=(const GpuProperty&) = default;
  virtual ~GpuProperty() = default;

  Gpu* getGpu() const { return mGpu; }

 protected:
  Gpu* mGpu;
};

}  // namespace sefra
