#pragma once

#include <cstdint>
#include <string>

#include "extractor/LutExportSettings.h"

// The extractor's options as its parts read them, and what the clip in hand
// set: the first frame and the lag frames of its range, and its look target
// colour space. The extractor owns one and hands its parts a reference.
struct ExtractorSettings {
  static constexpr const char* kDefaultColorSpace = "REC-709";

  LutExportSettings lutSettings;
  // Whether LUT settings were given; without them a LUT takes the clip's
  // look target colour space.
  bool lutSettingsGiven = false;
  std::string csvSeparator = ",";
  std::string outputFolder;
  bool lookOutput = false;
  int metadataVersion = -1;
  bool utf8Paths = false;
  bool hexOutput = false;
  bool lensLag = false;
  std::string lensSectionFirst;
  std::string lensSectionLast;
  bool framelineOutput = false;
  bool crcCheck = false;
  bool audioExtraction = false;
  int audioChannelMask = -1;
  int rangeStart = -1;
  int rangeEnd = -1;
  bool tableOutput = false;
  bool xmpOutput = false;
  bool xmpPerClip = false;

  std::string colorSpaceName = kDefaultColorSpace;
  uint32_t rangeFirst = 0;
  int lagOverplus = 0;

  // What every clip and sequence starts from: no lag frames of an earlier
  // range, the default look target colour space.
  void resetClipState();
  // "<file name of path>" under the output folder, when one is set.
  std::string clipOutputBase(const std::string& path) const;
};
