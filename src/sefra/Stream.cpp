/*
 * Destroying a stream releases its shared hold on the device.
 */
#include "sefra/Stream.h"

#include "sefra/Device.h"

namespace sefra {

Stream::~Stream() = default;

}  // namespace sefra
