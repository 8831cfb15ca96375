// A LUT baked by the batch (the metadata extractor) is the LUT the program's
// export dialog writes for the same look: both give the picture the
// colourist judged in the viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/LookExports.h"
#include "extractor/LutExportSettings.h"
#include "extractor/LutFormatTables.h"
#include "extractor/MetaDataExtractor.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace BatchLutExportTests {

namespace {

// A .cube file's values, red fastest, as a lattice with blue fastest (the
// order of the program's export).
std::vector<double> cubeLattice(const std::string& path, int n) {
  std::istringstream lines(TestSupport::readFile(path));
  std::vector<double> rows;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    double r, g, b;
    if (words >> r >> g >> b) rows.insert(rows.end(), {r, g, b});
  }
  EXPECT_EQ(rows.size(), 3 * static_cast<size_t>(n) * n * n) << path;
  std::vector<double> lattice(rows.size());
  for (int r = 0; r < n && rows.size() == lattice.size(); ++r)
    for (int g = 0; g < n; ++g)
      for (int b = 0; b < n; ++b)
        for (int c = 0; c < 3; ++c) lattice[3 * ((r * n + g) * n + b) + c] = rows[3 * ((b * n + g) * n + r) + c];
  return lattice;
}

// What the batch bakes for the look as an Iridas cube.
std::vector<double> bakedByTheBatch(LMR::LookModel& model, int n, bool includeCdl, int colorSpaceId) {
  TestSupport::TemporaryFolder folder("lumora-batch-lut");
  fillLutFormatTable();
  fillColorSpaceTable();
  LutExportSettings settings = lutFormatTable().at("Iridas");
  settings.lutSize = n;
  settings.colorSpaceId = colorSpaceId;
  settings.includeCdl = includeCdl;
  MetaDataExtractor extractor;
  extractor.setLutSettings(settings);
  LookExports(extractor, extractor.getSettings(), extractor.outputFiles())
      .exportLut3d(folder.file("A001"), "Look", model.getCameraImageCore());
  const std::set<std::string> written = folder.entries();
  if (written.size() != 1) {
    ADD_FAILURE() << written.size() << " files written";
    return {};
  }
  return cubeLattice(folder.file(*written.begin()), n);
}

}  // namespace

// A video look with a CDL at exposure index 100, where the viewer's video
// normalisation is about 4 %: with and without the CDL, in the look's own
// colour space and in another.
TEST(BatchLutExport, BakesTheProgramsExportOfTheSameLook) {
  LMR::LookModel model;
  model.setExposureIndex(100);
  model.setSlope({1.25, 0.875, 1.125});
  model.setOffset({0.015625, -0.03125, 0.0});
  model.setPower({1.0625, 0.9375, 1.0});
  model.setSaturation(0.75);
  model.setKnee(0.625);
  model.setBlackGamma(0.375);
  model.setVideoSaturation(1.25);
  const int n = 17;
  const int p3d65 = 3;
  for (const bool includeCdl : {false, true}) {
    for (const int colorSpace : {model.getTargetColorSpaceIndex(), p3d65}) {
      SCOPED_TRACE(std::string(includeCdl ? "with" : "without") + " CDL, colour space " + std::to_string(colorSpace));
      std::vector<double> program(3 * static_cast<size_t>(n) * n * n);
      model.exportLut3d(program.data(), n, includeCdl, colorSpace);
      const std::vector<double> batch = bakedByTheBatch(model, n, includeCdl, colorSpace);
      ASSERT_EQ(batch.size(), program.size());
      double largest = 0;
      for (size_t i = 0; i < batch.size(); ++i) largest = std::max(largest, std::abs(batch[i] - program[i]));
      EXPECT_LE(largest * 65535, 1.0);
    }
  }
}

}  // namespace BatchLutExportTests
