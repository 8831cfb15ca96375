/*
 * Writes a clip's look from the camera image core as a look file, an ASC CDL text and a baked 3D
 * LUT. Each export fetches its data from the core before it touches the disk, builds its path from
 * the prefix and the cleaned look name, and reports the outcome to the reporter. The look file and
 * the CDL go through writeExportFile, while the LUT is sampled into a lattice that the baker turns
 * into a file. The colour-space table must be filled before a LUT export, or its target is refused
 * as unknown.
 */
#include "extractor/LookExports.h"

#include <locale>
#include <memory>
#include <sstream>
#include <vector>

#include "base/ErrorValue.h"
#include "base/LookFileName.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/cores/cicRenderedLook.h"
#include "colorcore/errors/cicAttempt.h"
#include "colorcore/functions3d/cicLutFunc3D.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "extractor/CanonicalLutBaker.h"
#include "extractor/CdlParameters.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/LutFormatTables.h"
#include "extractor/OutputFiles.h"
#include "metadata/MetaDataInterface.h"

namespace {

// The ASC CDL XML of the ten values, numbers as %g writes them whatever the
// process locale is.
std::string ascCdlText(const std::string& lookName, const double (&v)[10]) {
  // The indices follow the order in which exportAscCdl fills the array: slope 0 to 2, offset 3 to
  // 5, power 6 to 8, saturation 9. The stream keeps its default six significant digits, so
  // 0.1234567 comes out as 0.123457.
  std::ostringstream xml;
  xml.imbue(std::locale::classic());
  xml << "<!-- ASC CDL Parameters written by KOVAMetaExtract --> \n"
      << "<ColorDecisionList xmlns=\"urn:ASC:CDL:v1.01\">\n"
      << "\t<InputDescription>Corresponding to Look File " << escapeXmlText(lookName) << " </InputDescription>\n"
      << "\t<ColorDecision>\n"
      << "\t\t<ColorCorrection>\n"
      << "\t\t\t<SOPNode>\n"
      << "\t\t\t\t<Description>ASC CDL Parameters to be applied to Nacre data</Description>\n"
      << "\t\t\t\t<Slope> " << v[0] << " " << v[1] << " " << v[2] << " </Slope>\n"
      << "\t\t\t\t<Offset> " << v[3] << " " << v[4] << " " << v[5] << " </Offset>\n"
      << "\t\t\t\t<Power> " << v[6] << " " << v[7] << " " << v[8] << " </Power>\n"
      << "\t\t\t</SOPNode>\n"
      << "\t\t\t<SatNode>\n"
      << "\t\t\t\t<Saturation> " << v[9] << " </Saturation>\n"
      << "\t\t\t</SatNode>\n"
      << "\t\t</ColorCorrection>\n"
      << "\t</ColorDecision>\n"
      << "</ColorDecisionList>\n";
  return xml.str();
}

using CameraImageCore::DisplayColorSpace;

// The look as the program's own export bakes it: the viewer's chain, in the
// chosen colour space. 0, or the core's error code.
int sampleRenderedLook(CameraImageCore::Kova2ImageCore& core, int n, bool includeCdl, const DisplayColorSpace& target,
                       double* lattice) {
  return CameraImageCore::cicAttempt(
             [&] { CameraImageCore::RenderedLook(core).sample(n, lattice, includeCdl, target); })
      .code;
}

}  // namespace

bool LookExports::writeExportFile(const std::string& path, const std::string& bytes, const std::string& what) {
  if (outputs.writeTextFile(path, bytes)) return true;
  reporter.reportMessage(4, "KLF2 - Error while saving " + what + ": " + path + ".\n");
  return false;
}

void LookExports::exportLookFile(const std::string& prefix, const std::string& lookName,
                                 CameraImageCore::Kova2ImageCore* core) {
  if (core == nullptr) return;
  unsigned size = 0;
  // Asks for the size first, because the buffer must exist before writeLookFile fills it. Both
  // calls share code, so one test below covers a failure of either.
  int code = core->getLookDataSize(false, size);
  // A core that reports success with size 0 has no look data: no file is made and no message is
  // sent.
  if (code == 0 && size == 0) return;
  std::string bytes(size, '\0');
  if (code == 0) code = core->writeLookFile(bytes.data(), false);
  if (code != 0) {
    reporter.reportMessage(4, "While exporting look from camera image core: " + std::to_string(code) + ".");
    return;
  }
  const std::string path = lookExportPath(prefix, lookName) + ".kvl";
  if (writeExportFile(path, bytes, "Look File")) reporter.reportMessage(2, "KLF2 - Finished Look File: " + path + "\n");
}

// The values are read before the file is opened, so that a core that cannot
// give them leaves no empty file behind.
void LookExports::exportAscCdl(const std::string& prefix, const std::string& lookName,
                               CameraImageCore::Kova2ImageCore* core) {
  if (core == nullptr) return;
  double values[10];
  for (int i = 0; i < 10; ++i) {
    // The first value that cannot be read ends the export, so a CDL file is never written with
    // part of its values.
    if (core->getParameter(CdlParameters::kAscOrder[i], values[i]) != 0) {
      reporter.reportMessage(4, "ERROR. While retrieving asc cdl from camera image core. ");
      return;
    }
  }
  const std::string path = lookExportPath(prefix, lookName) + ".asc.cdl";
  if (writeExportFile(path, ascCdlText(lookName, values), "ASC CDL file"))
    reporter.reportMessage(2, "KLF2 - Finished ASC CDL file: " + path + "\n");
}

void LookExports::exportLut3d(const std::string& prefix, const std::string& lookName,
                              CameraImageCore::Kova2ImageCore* core) {
  if (core == nullptr) return;
  const LutExportSettings& lut = settings.lutSettings;
  const int n = lut.lutSize;
  int colorSpaceId = lut.colorSpaceId;
  // Only the colour space is taken from the clip here; size, format and CDL choice still come from
  // lut. A clip name that is not in the table falls back to id 0.
  if (!settings.lutSettingsGiven) {
    reporter.reportMessage(1, "KLF2 - LUT Export: Apply Look Target Color Space from Clip\n");
    const auto found = colorSpaceTable().find(settings.colorSpaceName);
    colorSpaceId = found != colorSpaceTable().end() ? found->second : 0;
  }
  const std::string colorSpace = colorSpaceNameForId(colorSpaceId);
  const char* withCdl = lut.includeCdl ? "true" : "false";
  reporter.reportMessage(2, "KLF2 - LUT Export Format: " + lut.displayName + "|" + lut.formatName + "|" +
                                lut.extension + "|" + std::to_string(n) + "|" + colorSpace + "|" + withCdl + "\n");
  // Refused before the lattice is reserved: a size from the settings can be
  // anything, and the registry has no entry for an unknown id.
  if (n < CameraImageCore::LutFunc3D::kMinGridSize || n > CameraImageCore::LutFunc3D::kMaxGridSize) {
    reporter.reportMessage(4, "Error exporting 3d LUT. Camera Image Core error code: 3.");
    return;
  }
  const DisplayColorSpace* target = core->colorSpace(colorSpaceId);
  // The id has to be known on both sides: the core supplies the colour space to render in, the
  // table supplies the name used in the file name.
  if (target == nullptr || colorSpace.empty()) {
    reporter.reportMessage(
        4, "Error exporting 3d LUT. Unknown target color space id " + std::to_string(colorSpaceId) + ".");
    return;
  }
  // Three doubles for each of n * n * n points, so size 33 takes 107811. The cast comes first so
  // that the product is computed in size_t rather than int.
  std::vector<double> lattice(static_cast<size_t>(n) * n * n * 3);
  // Prefix out/A001, look Day.kvl, format iridas_cube, size 33, REC-709 with CDL and extension
  // cube give out/A001_Day_iridas_cube-33-REC-709-true.cube. Format and extension come from the
  // settings, so they are cleaned like the look name.
  const std::string outputPath = lookExportPath(prefix, lookName) + "_" + safeFileNameComponent(lut.formatName) + "-" +
                                 std::to_string(n) + "-" + colorSpace + "-" + withCdl + "." +
                                 safeFileNameComponent(lut.extension);
  const int code = sampleRenderedLook(*core, n, lut.includeCdl, *target, lattice.data());
  if (code != 0) {
    reporter.reportMessage(4, "Error exporting 3d LUT. Camera Image Core error code: " + std::to_string(code) + ".");
    return;
  }
  CanonicalLutBaker baker;
  // The baker gets a bare pointer, so lattice must stay alive and keep its size until the bake has
  // returned.
  baker.lattice = lattice.data();
  baker.size = static_cast<uint64_t>(n);
  baker.outputPath = outputPath;
  baker.format = lut.formatName;
  const ErrorValue result = baker.bakeCanonicalLut();
  if (result.isError) {
    // The bake does not pass through writeExportFile, so its failure has to be recorded with the
    // outputs here.
    outputs.recordFailedOutput(outputPath);
    reporter.reportMessage(4, "LUT export failed: " + result.message);
  } else {
    reporter.reportMessage(2, "LUT export succeeded: wrote " + outputPath);
  }
}

void LookExports::exportAll(const std::string& prefix, const std::string& lookName,
                            CameraImageCore::Kova2ImageCore* core) {
  // None of the three returns a result, so a failed export does not keep the next one from
  // running.
  exportLookFile(prefix, lookName, core);
  exportAscCdl(prefix, lookName, core);
  exportLut3d(prefix, lookName, core);
}
