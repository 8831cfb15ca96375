/*
 * Writes the look held by a camera image core to disk, as the look file the core produces and as
 * ASC CDL XML. Both exports get their data from the core first and only then write through
 * writeExportFile, so a core error ends in a message and not in a file. A null core makes either
 * export return without a message.
 */
#include <locale>
#include <memory>
#include <sstream>

#include "colorcore/cores/cicKova2ImageCore.h"
#include "extractor/LookFileName.h"
#include "extractor/MetaDataExtractor.h"

namespace {

// Slope, offset and power red to blue, then saturation.
constexpr int kCdlParameterIds[10] = {3011, 3012, 3013, 3001, 3002, 3003, 3021, 3022, 3023, 3040};

// The ASC CDL XML of the ten values, numbers as %g writes them whatever the
// process locale is.
std::string ascCdlText(const std::string& lookName, const double (&v)[10]) {
  std::ostringstream xml;
  // A new stream takes the global locale, and one with decimal commas would write 0,5 where the
  // XML needs 0.5.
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

}  // namespace

// The parameter what serves the error message only. The result lets the caller hold back its
// success message.
bool MetaDataExtractor::writeExportFile(const std::string& path, const std::string& bytes, const std::string& what) {
  if (writeTextFile(path, bytes)) return true;
  reportMessage(4, "KLF2 - Error while saving " + what + ": " + path + ".\n");
  return false;
}

void MetaDataExtractor::exportLookFile(const std::string& prefix, const std::string& lookName,
                                       CameraImageCore::Kova2ImageCore* core) {
  if (core == nullptr) return;
  unsigned size = 0;
  // Success with a size of 0 means there is no look to export and ends quietly, while an error
  // code falls through to the message below.
  int code = core->getLookDataSize(false, size);
  if (code == 0 && size == 0) return;
  std::string bytes(size, '\0');
  // Skipped when the size query failed, so code keeps the first error. The buffer was sized by the
  // query made with the same flag, so the two calls have to agree on it.
  if (code == 0) code = core->writeLookFile(bytes.data(), false);
  if (code != 0) {
    reportMessage(4, "While exporting look from camera image core: " + std::to_string(code) + ".");
    return;
  }
  const std::string path = lookExportPath(prefix, lookName) + ".kvl";
  if (writeExportFile(path, bytes, "Look File"))
    reportMessage(2, "KLF2 - Finished Look File: " + path + "\n");
}

// The values are read before the file is opened, so that a core that cannot
// give them leaves no empty file behind.
void MetaDataExtractor::exportAscCdl(const std::string& prefix, const std::string& lookName,
                                     CameraImageCore::Kova2ImageCore* core) {
  if (core == nullptr) return;
  double values[10];
  for (int i = 0; i < 10; ++i) {
    // The index ties an id to its place in ascCdlText: values[3] is read from id 3001 and printed
    // as the first offset number. The first failure ends the export, because the XML needs the
    // full set of ten.
    if (core->getParameter(kCdlParameterIds[i], values[i]) != 0) {
      reportMessage(4, "ERROR. While retrieving asc cdl from camera image core. ");
      return;
    }
  }
  const std::string path = lookExportPath(prefix, lookName) + ".asc.cdl";
  if (writeExportFile(path, ascCdlText(lookName, values), "ASC CDL file"))
    reportMessage(2, "KLF2 - Finished ASC CDL file: " + path + "\n");
}
