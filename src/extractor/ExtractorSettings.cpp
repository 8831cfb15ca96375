/*
 * Resets per-clip values and builds output base names: "/a/b.mxf" with the output folder
 * "/cygdrive/d/out" gives "d:/out/b.mxf".
 */
#include "extractor/ExtractorSettings.h"

#include <filesystem>

#include "extractor/CygdrivePath.h"

void ExtractorSettings::resetClipState() {
  lagOverplus = 0;
  colorSpaceName = kDefaultColorSpace;
}

std::string ExtractorSettings::clipOutputBase(const std::string& path) const {
  const std::string name = std::filesystem::path(path).filename().string();
  return outputFolder.empty() ? name : normalizeCygdrivePath(outputFolder + "/" + name);
}
