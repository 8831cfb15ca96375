/*
 * Samples the look in a camera image core on a cubic grid and has the result written as a 3D LUT
 * file. exportLut3d settles the colour space, checks it and the grid size, then fills the lattice
 * through sampleRenderedLook and hands it to CanonicalLutBaker. A step that fails reports and
 * returns, so the baker gets only a lattice whose sampling succeeded.
 */
#include <memory>
#include <vector>

#include "base/ErrorValue.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/cores/cicRenderedLook.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/functions3d/cicLutFunc3D.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "extractor/CanonicalLutBaker.h"
#include "extractor/LookFileName.h"
#include "extractor/LutFormatTables.h"
#include "extractor/MetaDataExtractor.h"

namespace {

using CameraImageCore::DisplayColorSpace;

// The look as the program's own export bakes it: the viewer's chain, in the
// chosen colour space. 0, or the core's error code.
int sampleRenderedLook(CameraImageCore::Kova2ImageCore& core, int n, bool includeCdl, const DisplayColorSpace& target,
                       double* lattice) {
  // The signal is turned into a return code here, so the caller can report it like other core
  // errors. Exceptions of other types pass through.
  try {
    CameraImageCore::RenderedLook(core).sample(n, lattice, includeCdl, target);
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
  // Without given settings the clip's own colour space decides, and a name the table does not know
  // becomes id 0. Size, format and CDL choice still come from lutSettings.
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
  // The name is tested along with the pointer because it becomes part of the file name.
  if (target == nullptr || colorSpace.empty()) {
    reportMessage(4, "Error exporting 3d LUT. Unknown target color space id " + std::to_string(colorSpaceId) + ".");
    return;
  }
  // Three doubles per grid point: n = 33 gives 33 * 33 * 33 * 3 = 107811. The cast comes first so
  // that the product is computed in size_t and not in int.
  std::vector<double> lattice(static_cast<size_t>(n) * n * n * 3);
  // With format abc, extension cube, size 33, colour space X and the CDL included, the name ends
  // in _abc-33-X-true.cube.
  const std::string outputPath = lookExportPath(prefix, lookName) + "_" + safeFileNameComponent(settings.formatName) +
                                 "-" + std::to_string(n) + "-" + colorSpace + "-" + withCdl + "." +
                                 safeFileNameComponent(settings.extension);
  const int code = sampleRenderedLook(*core, n, settings.includeCdl, *target, lattice.data());
  if (code != 0) {
    reportMessage(4, "Error exporting 3d LUT. Camera Image Core error code: " + std::to_string(code) + ".");
    return;
  }
  CanonicalLutBaker baker;
  // The baker gets a bare pointer, so the vector has to live until the bake has returned.
  baker.lattice = lattice.data();
  baker.size = static_cast<uint64_t>(n);
  baker.outputPath = outputPath;
  baker.format = settings.formatName;
  const ErrorValue result = baker.bakeCanonicalLut();
  if (result.isError) {
    // Recorded here because the baker writes the file itself, not through writeExportFile.
    recordFailedOutput(outputPath);
    reportMessage(4, "LUT export failed: " + result.message);
  } else {
    reportMessage(2, "LUT export succeeded: wrote " + outputPath);
  }
}
