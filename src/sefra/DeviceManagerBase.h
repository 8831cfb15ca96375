/*
 * Gives the device manager template a common non-template base that passes the Gpu on to
 * sefraManager.
 */
#pragma once

#include "sefra/sefraManager.h"

namespace sefra {

class DeviceManagerBase : public sefraManager {
 public:
  explicit DeviceManagerBase(Gpu* gpu) : sefraManager(gpu) {}
};

}  // namespace sefra
