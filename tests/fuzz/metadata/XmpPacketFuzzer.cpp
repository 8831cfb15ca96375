/*
 * Checks that a refused read leaves no trace in its target. A seeded container is written out as
 * text, given the input, and on refusal written out again; the two texts stand for its state, so a
 * difference traps.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "metadata/xmp/KovaMetadataContainer.h"
#include "metadata/xmp/XMP_Error.h"
#include "metadata/xmp/XmpPacket.h"

namespace {

std::string packetOf(const Kmc::KovaMetadataContainer& container) {
  char* packet = nullptr;
  // A failed write gives an empty text, which differs from that of a container that could be
  // written.
  if (Kmc::writeXmpPacket(&packet, container, 1, 10).isError || packet == nullptr) return std::string();
  std::string text = packet;
  std::free(packet);
  return text;
}

}  // namespace

// Any text as an XMP packet: it is taken, or refused with the container
// exactly as it was.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string packet(reinterpret_cast<const char*>(data), size);
  Kmc::KovaMetadataContainer container;
  container.setKovaUuid("uuid");
  container.ISOSpeed.assign(800);
  const std::string before = packetOf(container);
  bool refused = false;
  try {
    // Only the pointer is passed, so the packet ends at the input's first zero byte.
    refused = Kmc::readXmpPacket(packet.c_str(), container).isError;
  } catch (const Kmc::XMP_Error&) {
    refused = true;
  }
  if (refused && packetOf(container) != before) __builtin_trap();
  return 0;
}
