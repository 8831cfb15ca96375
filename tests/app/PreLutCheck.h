#pragma once

namespace LMR {
class MainWindow;
}

namespace AppTest {

// The largest difference, in 16-bit codes over a ramp, between the CDL
// stage the window's viewer holds (its three pre-LUT textures read back and
// the look model's matrix) and OpenColorIO's ASC CDL of the look model's
// values.
double preLutDifferenceFromOcio(LMR::MainWindow& window);

}  // namespace AppTest
