#pragma once

#include <string>

class MetaDataInterface;
class OutputFiles;
struct ExtractorSettings;

namespace CameraImageCore {
class Kova2ImageCore;
}

// The look of a clip as the camera's look file, ASC CDL XML and 3D LUT, each
// named "<prefix>_<look name>..." (a trailing ".kvl" dropped). The look name
// becomes one file-name component, so the files stay beside the prefix.
// Without a core nothing happens. The LUT takes the settings' LUT settings,
// or the clip's look target colour space when none were given; failed
// outputs are kept in the outputs.
class LookExports {
 public:
  LookExports(MetaDataInterface& reporter, const ExtractorSettings& settings, OutputFiles& outputs)
      : reporter(reporter), settings(settings), outputs(outputs) {}

  void exportLookFile(const std::string& prefix, const std::string& lookName, CameraImageCore::Kova2ImageCore* core);
  void exportAscCdl(const std::string& prefix, const std::string& lookName, CameraImageCore::Kova2ImageCore* core);
  void exportLut3d(const std::string& prefix, const std::string& lookName, CameraImageCore::Kova2ImageCore* core);
  // The three of them, in this order.
  void exportAll(const std::string& prefix, const std::string& lookName, CameraImageCore::Kova2ImageCore* core);

 private:
  // Writes a look export's file; false, with a level-4 report naming what,
  // when it cannot be opened, written or closed.
  bool writeExportFile(const std::string& path, const std::string& bytes, const std::string& what);

  MetaDataInterface& reporter;
  const ExtractorSettings& settings;
  OutputFiles& outputs;
};
