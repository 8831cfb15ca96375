#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "MainWindowFixture.h"
#include "ViewerFixture.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "gui/ApplicationWindows.h"
#include "sefra/Shader.h"
#include "sefra/Texture.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/GpuFixture.h"

namespace MainWindowViewerCouplingTests {

namespace {

using MainWindowViewerCouplingTest = MainWindowFixture;

std::vector<double> channelMeans(const std::vector<uint16_t>& rgb) {
  std::vector<double> means(3, 0.0);
  for (size_t i = 0; i < rgb.size(); ++i) means[i % 3] += rgb[i];
  for (double& mean : means) mean /= static_cast<double>(rgb.size() / 3);
  return means;
}

std::vector<double> renderedMeans(LMR::MainWindow& window) {
  sefra::Texture out(window.getGpu());
  window.getViewer()->renderWithoutCalibration(out);
  return channelMeans(readTexture16(out));
}

// A slope edit on the look model reaches the viewer's textures at once: the
// reference still renders far redder; setting the slope back renders it as
// before. The edits work on the program's thread pool and draw through the
// programs already linked.
TEST_F(MainWindowViewerCouplingTest, SlopeEditReachesTheViewer) {
  window->initGui();
  window->show();
  // The still reaches the viewer's texture when frames are drawn.
  bool drawn = false;
  for (int pass = 0; pass < 100 && !drawn; ++pass) {
    application->runPasses(1);
    try {
      renderedMeans(*window);
      drawn = true;
    } catch (const ErrorValue&) {
    }
  }
  ASSERT_TRUE(drawn);
  LMR::LookModel& model = *window->getLookModel();
  EXPECT_TRUE(model.getCameraImageCore()->parallelRows().isParallel());
  try {
    const std::vector<double> before = renderedMeans(*window);
    const uint64_t links = sefra::Shader::linkCount();
    model.setSlope({1.6, 1.0, 1.0});
    application->runPasses(1);
    const std::vector<double> raised = renderedMeans(*window);
    // The look's 3D LUT mixes the channels a little; red moves by far most.
    EXPECT_GT(raised[0], before[0] + 4000.0);
    EXPECT_GT(raised[0] - before[0], 2 * std::abs(raised[1] - before[1]));
    EXPECT_GT(raised[0] - before[0], 2 * std::abs(raised[2] - before[2]));
    model.setSlope({1.0, 1.0, 1.0});
    const std::vector<double> back = renderedMeans(*window);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], before[c], 1.0) << c;
    application->runPasses(1);
    EXPECT_EQ(sefra::Shader::linkCount(), links);
  } catch (const ErrorValue& error) {
    FAIL() << error.message;
  }
}

}  // namespace

namespace {

// The history starts with the look as started, which is also the reference,
// and the new look the window starts; each finished edit of the look panel
// appends the look as it then is.
TEST_F(MainWindowViewerCouplingTest, FinishedEditsAppendToTheHistory) {
  window->initGui();
  LMR::LookHistory& history = *window->getLookHistory();
  ASSERT_EQ(history.getSnapshots().size(), 2u);
  EXPECT_EQ(history.getSnapshots()[0].values, history.getReferenceLook().values);
  EXPECT_EQ(history.getSnapshots()[1].values, history.getReferenceLook().values);
  window->getLookModel()->setSlope({1.25, 1.0, 1.0});
  window->getLookPanel()->editFinished("LMR Slope");
  ASSERT_EQ(history.getSnapshots().size(), 3u);
  EXPECT_EQ(history.getSnapshots()[2].values, LMR::LookHistory::read(*window->getLookModel()).values);
  EXPECT_NE(history.getSnapshots()[2].values, history.getReferenceLook().values);
}

}  // namespace

namespace {

// A look file named on the command line (any case of its extension) becomes
// the current look; a second argument is not looked at.
TEST_F(MainWindowViewerCouplingTest, CommandLineLookFileIsLoaded) {
  window->initGui();
  LMR::LookModel& model = *window->getLookModel();
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("warm.KVL");
  model.setSlope({1.3, 1.0, 0.9});
  model.saveLookFile(path);
  model.setSlope({1.0, 1.0, 1.0});
  // As at the program's start: no changes to keep.
  model.setModified(false);
  window->openCommandLineFile({path, "clip.mp4"});
  double slope[3];
  model.getSlope(slope);
  EXPECT_NEAR(slope[0], 1.3, 1e-6);
  EXPECT_NEAR(slope[2], 0.9, 1e-6);
}

}  // namespace

}  // namespace MainWindowViewerCouplingTests
