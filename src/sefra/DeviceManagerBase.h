#pragma once

#include "sefra/Manager.h"

namespace sefra {

class DeviceManagerBase : public sefraManager {
 public:
  explicit DeviceManagerBase(Gpu* gpu) : sefraManager(gpu) {}
};

}  // namespace sefra
