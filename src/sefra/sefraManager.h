#pragma once

#include "sefra/GpuProperty.h"

// Base of the GPU object's managers.
class sefraManager : public sefra::GpuProperty {
 public:
  explicit sefraManager(sefra::Gpu* gpu) : sefra::GpuProperty(gpu) {}
};
