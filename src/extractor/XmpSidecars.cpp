/*
 * Turns a camera header into an XMP text file. A frame the settings don't ask for is skipped
 * without a report. For the rest, the header's colour space picks a selector, the header is
 * decoded into a metadata container, the container is mapped to a packet, and the packet goes to
 * the outputs under a name built from base and frame number. Failures along the way go to the
 * reporter and end that sidecar.
 */
#include "extractor/XmpSidecars.h"

#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>

#include "extractor/ExtractorSettings.h"
#include "extractor/OutputFiles.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/xmp/KmcRawHeaderDecoder.h"
#include "metadata/xmp/KovaMetadataContainer.h"
#include "metadata/xmp/XmpPacket.h"
#include "metadata/xmp/XmpToolkit.h"

namespace {

constexpr int kColorSpaceField = 188;
constexpr int kMapperVersion = 1;
constexpr int kBitsPerSample = 10;

// The container's colour-space selector for the header's recorded colour
// space; -1 for the ones a sidecar cannot describe.
int colorSpaceSelector(uint32_t recorded) {
  switch (recorded) {
    case 0:
      return 0;
    case 2:
      return 5;
    default:
      return -1;
  }
}

}  // namespace

XmpSidecars::XmpSidecars(MetaDataInterface& reporter, const ExtractorSettings& settings, OutputFiles& outputs)
    : reporter(reporter), settings(settings), outputs(outputs) {}

// Defined here because the header only forward-declares the toolkit type, which unique_ptr needs
// complete to destroy.
XmpSidecars::~XmpSidecars() = default;

std::string XmpSidecars::xmpSidecarName(const std::string& base, int frameIndex, uint64_t digits) {
  std::ostringstream name;
  name << base;
  // The width pads but does not cut: with digits 4, frame 12 gives _0012 and frame 12345 gives
  // _12345.
  if (digits != 0) name << '_' << std::setw(static_cast<int>(digits)) << std::setfill('0') << frameIndex;
  name << ".xmp";
  return name.str();
}

// Zero counts as one digit; 120 recurses through 12 to 1 and gives 3.
int XmpSidecars::countDigits(uint64_t n) { return n <= 9 ? 1 : 1 + countDigits(n / 10); }

void XmpSidecars::writeXmpSidecar(const KovaRawMeta::KovaFileHeaderV3& header, int frameIndex, int first, int end,
                                  const std::string& base, uint64_t digits) {
  // With end 100 and lagOverplus 4, frames up to 95 are written in per-frame mode.
  const bool wanted = settings.xmpPerClip ? frameIndex == first : frameIndex < end - settings.lagOverplus;
  if (!wanted) return;
  const std::string path = xmpSidecarName(base, frameIndex, digits);
  Kmc::KovaMetadataContainer container;
  const int selector = colorSpaceSelector(header.u32(kColorSpaceField));
  if (selector < 0) {
    reporter.reportMessage(4, "XMP:: Error: can't determine colorspace of recorded QuickTime file");
    return;
  }
  const Kmc::ErrorValue decoded = Kmc::decodeRawHeader(container, header, selector);
  if (decoded.isError) {
    reporter.reportMessage(4, "XMP: Error. Can\u2019t initialize container from :" + decoded.message);
    return;
  }
  try {
    // The toolkit stays up for the later sidecars: starting it costs more
    // than mapping a packet.
    if (!xmpToolkit) xmpToolkit = std::make_unique<Kmc::XmpToolkitScope>();
    if (xmpToolkit->result().isError) {
      reporter.reportMessage(4, "XMP Error: " + xmpToolkit->result().message + "\n");
      // Dropping the failed scope makes the next sidecar try a fresh start.
      xmpToolkit.reset();
      return;
    }
    char* raw = nullptr;
    const Kmc::ErrorValue mapped = Kmc::writeXmpPacket(&raw, container, kMapperVersion, kBitsPerSample);
    // Takes over the packet before the error check, so that it is freed on both paths; a null
    // pointer is not passed to free.
    const std::unique_ptr<char, decltype(&std::free)> packet(raw, &std::free);
    if (mapped.isError) {
      reporter.reportMessage(4, "XMP: Error mapping metadata to XMP: " + mapped.message);
      return;
    }
    if (!outputs.writeTextFile(path, std::string(packet.get()) + '\n'))
      reporter.reportMessage(4, "XMP Error: cannot write " + path + "\n");
  } catch (const std::exception& error) {
    reporter.reportMessage(4, std::string("XMP Error: ") + error.what());
  }
}
