/*
 * Reads back the three pre-LUT textures and the look model's matrix and CDL values, writes them to
 * a temporary folder and lets a Python script compare them. The script takes the folder path as
 * its argument and prints one number, which becomes the result. A step that fails here adds a test
 * failure and returns infinity.
 */
#include "PreLutCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "app/viewer/ViewerLookTextures.h"
#include "app/window/MainWindow.h"
#include "sefra/sefra1DLUT.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"

namespace AppTest {

double preLutDifferenceFromOcio(LMR::MainWindow& window) {
  // Infinity exceeds every finite tolerance, so a caller's upper-bound check fails too.
  constexpr double kFailed = std::numeric_limits<double>::infinity();
  TestSupport::TemporaryFolder folder("lumora-prelut");
  {
    // The inner block closes the stream, so the data is on disk before the script runs.
    std::ofstream luts(folder.file("prelut.raw"), std::ios::binary);
    for (int c = 0; c < 3; ++c) {
      if (!window.getLookTextures()->getPreLut(c)) {
        ADD_FAILURE() << "no pre-LUT " << c;
        return kFailed;
      }
      const std::vector<uint16_t> table = readTexture16(*window.getLookTextures()->getPreLut(c));
      if (table.size() != 65536u) {
        ADD_FAILURE() << "pre-LUT " << c << " holds " << table.size() << " entries";
        return kFailed;
      }
      // The channels follow one another without a header, 65536 * 2 = 131072 bytes for each.
      luts.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size() * 2));
    }
  }
  LMR::LookModel& model = *window.getLookModel();
  {
    double matrix[9];
    model.getCdlMatrix(matrix);
    std::ofstream out(folder.file("matrix.txt"));
    // Seventeen significant digits carry a double through text unchanged.
    out.precision(17);
    for (double value : matrix) out << value << "\n";
    double slope[3], offset[3], power[3], saturation = 0.0;
    model.getSlope(slope);
    model.getOffset(offset);
    model.getPower(power);
    model.getSaturation(saturation);
    std::ofstream cdl(folder.file("cdl.txt"));
    cdl.precision(17);
    for (const double* values : {slope, offset, power})
      for (int c = 0; c < 3; ++c) cdl << values[c] << "\n";
    cdl << saturation << "\n";
  }
  std::string output;
  if (TestSupport::runProgram({TestSupport::pythonInterpreter(), LUMORA_SOURCE_DIR "/tests/app/data/cdl_check.py",
                               folder.path()},
                              &output) != 0) {
    ADD_FAILURE() << "cdl_check.py failed: " << output;
    return kFailed;
  }
  return std::stod(output);
}

}  // namespace AppTest
