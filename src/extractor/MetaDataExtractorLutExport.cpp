#include <memory>
#include <vector>

#include "base/ErrorValue.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/functions3d/cicLut3D.h"
#include "colorcore/functions3d/cicLutAdapter.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/functions3d/cicMatrixLut.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "extractor/CanonicalLutBaker.h"
#include "extractor/LookFileName.h"
#include "extractor/LutFormatTables.h"
#include "extractor/MetaDataExtractor.h"

namespace {

using CameraImageCore::DisplayColorSpace;

constexpr int kLookNode = 10;
constexpr int kLookWithCdlNode = 14;
constexpr int kFullScale16 = 65535;

// The look sampled as 16-bit values in its own colour space, then decoded to
// light, moved to the target's primaries and encoded again with the same
// transfer curve: only the primaries change.
int sampleConverted(CameraImageCore::Kova2ImageCore& core, int node, int n, const DisplayColorSpace& source,
                    const DisplayColorSpace& target, double* lattice) {
  std::vector<uint16_t> table(static_cast<size_t>(n) * n * n * 3);
  const int code = core.get3DLut16(node, n, table.data(), 0, kFullScale16);
  if (code != 0) return code;
  try {
    const CameraImageCore::Lut3D look(n, table.data(), 0, kFullScale16);
    const auto* decode = source.eotf(true);
    const CameraImageCore::LutAdapter toLight(decode, decode, decode);
    double m[9];
    source.rgbToRgb(target, m);
    const CameraImageCore::MatrixLut primaries(m);
    const auto* encode = source.inverseEotf(true);
    const CameraImageCore::LutAdapter toSignal(encode, encode, encode);
    CameraImageCore::LutComposite3DSmall chain;
    chain.add(&look);
    chain.add(&toLight);
    chain.add(&primaries);
    chain.add(&toSignal);
    chain.sample(n, lattice, 0);
  } catch (const CameraImageCore::CicSignal& signal) {
    return signal.code();
  }
  return 0;
}

}  // namespace

void MetaDataExtractor::exportLut3d(const std::string& prefix, const std::string& lookName,
                                    CameraImageCore::Kova2ImageCore* core) {
  if (core == nullptr) return;
  const LutExportSettings& settings = lutSettings;
  const int n = settings.lutSize;
  int colorSpaceId = settings.colorSpaceId;
  if (!lutSettingsGiven) {
    reportMessage(1, "KLF2 - LUT Export: Apply Look Target Color Space from Clip\n");
    const auto found = colorSpaceTable().find(colorSpaceName);
    colorSpaceId = found != colorSpaceTable().end() ? found->second : 0;
  }
  const std::string colorSpace = colorSpaceNameForId(colorSpaceId);
  const char* withCdl = settings.includeCdl ? "true" : "false";
  reportMessage(2, "KLF2 - LUT Export Format: " + settings.displayName + "|" + settings.formatName + "|" +
                       settings.extension + "|" + std::to_string(n) + "|" + colorSpace + "|" + withCdl + "\n");
  // Refused before the lattice is reserved: a size from the settings can be
  // anything, and the registry has no entry for an unknown id.
  if (n < CameraImageCore::LutFunc3D::kMinGridSize || n > CameraImageCore::LutFunc3D::kMaxGridSize) {
    reportMessage(4, "Error exporting 3d LUT. Camera Image Core error code: 3.");
    return;
  }
  const DisplayColorSpace* target = core->colorSpace(colorSpaceId);
  if (target == nullptr || colorSpace.empty()) {
    reportMessage(4, "Error exporting 3d LUT. Unknown target color space id " + std::to_string(colorSpaceId) + ".");
    return;
  }
  std::vector<double> lattice(static_cast<size_t>(n) * n * n * 3);
  const std::string outputPath = lookExportPath(prefix, lookName) + "_" + safeFileNameComponent(settings.formatName) +
                                 "-" + std::to_string(n) + "-" + colorSpace + "-" + withCdl + "." +
                                 safeFileNameComponent(settings.extension);
  const int node = settings.includeCdl ? kLookWithCdlNode : kLookNode;
  const DisplayColorSpace* source = core->targetColorSpace();
  const int code = source == nullptr || source == target
                       ? core->get3DLut(node, n, lattice.data(), 0)
                       : sampleConverted(*core, node, n, *source, *target, lattice.data());
  if (code != 0) {
    reportMessage(4, "Error exporting 3d LUT. Camera Image Core error code: " + std::to_string(code) + ".");
    return;
  }
  CanonicalLutBaker baker;
  baker.lattice = lattice.data();
  baker.size = static_cast<uint64_t>(n);
  baker.outputPath = outputPath;
  baker.format = settings.formatName;
  const ErrorValue result = baker.bakeCanonicalLut();
  if (result.isError) {
    recordFailedOutput(outputPath);
    reportMessage(4, "LUT export failed: " + result.message);
  } else {
    reportMessage(2, "LUT export succeeded: wrote " + outputPath);
  }
}
