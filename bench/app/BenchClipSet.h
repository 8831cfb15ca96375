#pragma once

#include <string>

namespace AppBench {

// The clips the open and tile benchmarks share, made once per run and
// removed at its end: ProRes MXF written by ffmpeg (prores_aw), camera-layout
// movies (the movie generator around ffmpeg's prores_ks frames), both in UHD
// and 1080p, and 10-bit DPX stills of 1920x1080 and 4096x2160.
class BenchClipSet {
 public:
  static const BenchClipSet& get();
  ~BenchClipSet();
  BenchClipSet(const BenchClipSet&) = delete;
  BenchClipSet& operator=(const BenchClipSet&) = delete;

  std::string mxf() const { return folder + "/uhd.mxf"; }
  std::string mov() const { return folder + "/uhd.mov"; }
  std::string dpx() const { return folder + "/still.dpx"; }
  std::string mxfHd() const { return folder + "/hd.mxf"; }
  std::string movHd() const { return folder + "/hd.mov"; }
  std::string dpxHd() const { return folder + "/hd.dpx"; }
  bool made = false;

  // A 10-bit DPX frame of a fixed pattern.
  static bool writeDpx(const std::string& path, int width, int height);

 private:
  BenchClipSet();
  bool makeProRes(const std::string& size, const std::string& mxfPath, const std::string& movPath) const;

  std::string folder;
};

}  // namespace AppBench
