#pragma once

#include <memory>
#include <string>
#include <vector>

// The OpenColorIO peer of one look edit: a CDL (the given red slope,
// neutral offsets, powers 1.2, 0.9 and 1.4) followed by the default look's
// 33-point LUT, built as a new processor with the caches off and applied to
// the 33^3 grid, as a baker samples it.
class OcioLookPeer {
 public:
  static constexpr double kPowers[3] = {1.2, 0.9, 1.4};

  OcioLookPeer();
  ~OcioLookPeer();
  OcioLookPeer(const OcioLookPeer&) = delete;
  OcioLookPeer& operator=(const OcioLookPeer&) = delete;

  // The grid's RGB triples after the look; valid until the next bake.
  const std::vector<float>& bake(double slopeRed);
  // The CDL alone on the 65,536 samples of a pre-LUT.
  const std::vector<float>& cdlOnPreLutSamples(double slopeRed);
  // What a viewer takes after a CDL edit, as our look outputs hold it: the
  // CDL on the pre-LUT samples, then the look's LUT alone on the grid, each a
  // new processor; the grid's triples, valid until the next call.
  const std::vector<float>& viewerOutputs(double slopeRed);
  // The look (CDL with this red slope, then the LUT) as one CPU processor,
  // built once here and applied by applyToImage on the calling thread.
  void prepareImageLook(double slopeRed);
  void applyToImage(float* rgb, long width, long height) const;
  // OpenColorIO's Baker writing the look as a .cube of size points a side.
  void bakeCube(double slopeRed, int size, const std::string& path) const;

 private:
  struct State;
  std::unique_ptr<State> state;
};
