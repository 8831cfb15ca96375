/*
 * Supplies the default createStream, which throws an ErrorValue instead of returning null.
 */
#include "sefra/Device.h"

#include "base/ErrorValue.h"

namespace sefra {

Device::~Device() = default;

std::unique_ptr<Stream> Device::createStream() {
  throw ErrorValue("Creating a stream on this device is unsupported.");
}

}  // namespace sefra
