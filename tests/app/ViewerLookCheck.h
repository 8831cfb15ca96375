#pragma once

#include <string>

namespace LMR {
class MainWindow;
}

namespace AppTest {

struct ClipLook;

struct ViewerLookComparison {
  // Largest difference in 16-bit codes over the sampled pixels.
  double largestDifference = 0.0;
  // Mean of the viewer's sampled output codes, all channels.
  double meanOutput = 0.0;
  int pixels = 0;
};

// The viewer's picture with the look (as snapshots render it, without the
// display calibration) beside OpenColorIO's ASC CDL of the look and the
// LUT of a .cube file, then the core's video normalisation, applied to the
// viewer's own source pixels on a grid over the frame.
ViewerLookComparison viewerLookAgainstOcio(LMR::MainWindow& window, const ClipLook& look, const std::string& cube);

}  // namespace AppTest
