#pragma once

#include <cstdint>
#include <memory>
#include <string>

class MetaDataInterface;
class OutputFiles;
struct ExtractorSettings;

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

namespace Kmc {
class XmpToolkitScope;
}

// The XMP sidecars of a clip's camera headers, written by the settings (per
// clip or per frame) into the outputs. The XMP toolkit is started by the
// first sidecar and kept up for the later ones.
class XmpSidecars {
 public:
  XmpSidecars(MetaDataInterface& reporter, const ExtractorSettings& settings, OutputFiles& outputs);
  ~XmpSidecars();
  XmpSidecars(const XmpSidecars&) = delete;
  XmpSidecars& operator=(const XmpSidecars&) = delete;

  // One frame's camera header as an XMP sidecar "<base>_<frame>.xmp" (the
  // frame padded to digits; no number when digits is 0). Per clip only the
  // first frame of the range writes; otherwise every frame but the lag
  // frames. Headers recorded in other colour spaces than REC-709 and the
  // camera's wide gamut (0 and 2) get a report and no file.
  void writeXmpSidecar(const KovaRawMeta::KovaFileHeaderV3& header, int frameIndex, int first, int end,
                       const std::string& base, uint64_t digits);
  static std::string xmpSidecarName(const std::string& base, int frameIndex, uint64_t digits);
  // The decimal digits of n, which pad the frame numbers of sidecar names.
  static int countDigits(uint64_t n);

 private:
  MetaDataInterface& reporter;
  const ExtractorSettings& settings;
  OutputFiles& outputs;
  std::unique_ptr<Kmc::XmpToolkitScope> xmpToolkit;
};
