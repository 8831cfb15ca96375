// The look written out for other programs: the CDL as ASC CDL XML and the
// whole look as a sampled 3D LUT lattice.
#include <cstdio>
#include <vector>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/cores/cicRenderedLook.h"
#include "colorcore/errors/cicAttempt.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace LMR {

namespace {

// The export renders the table the viewer holds.
static_assert(CameraImageCore::RenderedLook::kTableSize == LookModel::kLutSize &&
              CameraImageCore::RenderedLook::kTableFullScale == static_cast<int>(LookModel::kLutMaxValue));

// Grading systems read the file as a Windows text file.
constexpr const char* kLineEnd = "\r\n";

// As a standard stream writes a double by default: six significant digits.
std::string formatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string formatTriple(const double values[3]) {
  return formatNumber(values[0]) + " " + formatNumber(values[1]) + " " + formatNumber(values[2]);
}

std::string escapeXml(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

struct CdlValues {
  double slope[3];
  double offset[3];
  double power[3];
  double saturation;
};

std::string cdlDocument(const CdlValues& cdl, const std::string& lookFileText) {
  const std::pair<int, std::string> lines[] = {
      {0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "},
      {0, "<!-- ASC CDL Parameter written by Lumora --> "},
      {0, "<ColorDecisionList xmlns=\"urn:ASC:CDL:v1.01\">"},
      {1, "<InputDescription>Corresponding to Look File " + escapeXml(lookFileText) +
              " </InputDescription>"},
      {1, "<ColorDecision>"},
      {2, "<ColorCorrection>"},
      {3, "<SOPNode>"},
      {4, "<Description>ASC CDL Parameters to be applied to Nacre data</Description>"},
      {4, "<Slope> " + formatTriple(cdl.slope) + " </Slope>"},
      {4, "<Offset> " + formatTriple(cdl.offset) + " </Offset>"},
      {4, "<Power> " + formatTriple(cdl.power) + " </Power>"},
      {3, "</SOPNode>"},
      {3, "<SatNode>"},
      {4, "<Saturation> " + formatNumber(cdl.saturation) + " </Saturation>"},
      {3, "</SatNode>"},
      {2, "</ColorCorrection>"},
      {1, "</ColorDecision>"},
      {0, "</ColorDecisionList>"},
  };
  std::string document;
  for (const auto& [tabs, text] : lines) document += std::string(tabs, '\t') + text + kLineEnd;
  return document;
}

// The whole text or nothing: a file that could not be written completely
// leaves no part of itself behind, and an earlier file of that name as it was.
void writeWholeFile(const std::string& path, const std::string& content) {
  ErrorValue result = SafeFileWriter::writeFile(path, content);
  if (result.isError) throw result.append("Writing the data to the following file failed: %s", path.c_str());
}

[[noreturn]] void throwExportError(int code) {
  throw ErrorValue("Error exporting 3d LUT. The Camera Image Core error code is %d", code);
}

}  // namespace

void LookModel::exportCdlXml(const std::string& path, const std::string& lookFileText) {
  CdlValues cdl{};
  getSlope(cdl.slope);
  getOffset(cdl.offset);
  getPower(cdl.power);
  getSaturation(cdl.saturation);
  writeWholeFile(path, cdlDocument(cdl, lookFileText));
}

void LookModel::exportLut3d(double* lattice, int n, bool includeCdl, int colorSpaceIndex) {
  const CameraImageCore::DisplayColorSpace* target = getTargetColorSpaceEntry();
  const CameraImageCore::DisplayColorSpace* chosen = mImageCore->colorSpace(colorSpaceIndex);
  if (chosen == nullptr || target == nullptr) {
    throw ErrorValue("Error exporting 3d LUT. Unknown colour space index %d", colorSpaceIndex);
  }
  const ErrorValue result = CameraImageCore::cicAttempt(
      [&] { CameraImageCore::RenderedLook(*mImageCore).sample(n, lattice, includeCdl, *chosen); });
  if (result.isError) throwExportError(result.code);
}

}  // namespace LMR
