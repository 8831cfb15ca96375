/*
 * Checks both directions between a toolbar and its viewer: zoom, channel and squeeze set through
 * the toolbar must reach the viewer, and zoom changes made on the viewer must come back as label,
 * button and warning states. The fixture places the toolbar directly below the viewer's 450 rows
 * and collects two of its signals in vectors, which tests clear before a step whose emissions they
 * examine. The pixel tests read fixed screen positions, so they depend on that layout and on a
 * frame being shown before the screenshot.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ViewerFixture.h"
#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/MainWindow.h"
#include "clips/reader/ClipInfo.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/KeyEvent.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "guicomponents/SqueezeSelector.h"
#include "guicomponents/image/TextureImage.h"

namespace ViewerToolbarTests {

namespace {

constexpr int kBackground = 38;  // the viewer's own grey

class ViewerToolbarTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    // After a skip or failure in the base set-up, the window and viewer used below cannot be
    // relied on.
    if (IsSkipped() || HasFatalFailure()) return;
    lookModel = std::make_unique<LMR::LookModel>(window->getThreadPool());
    toolbar = std::make_unique<LMR::ViewerToolbar>(
        *viewer, *window, *lookModel,
        LMR::ViewerToolbar::Parts{[] { return std::shared_ptr<const Clips::ClipInfo>(); }, [] { return false; },
                                  [] { return std::string(); }});
    toolbar->setPosition(0, 450, false);
    toolbar->resize(800, 34);
    // Connected only after construction and placement, so whatever the toolbar emits during those
    // stays out of the vectors.
    toolbar->zoomWarningChanged.connect([this](bool warn, int percent) { warnings.emplace_back(warn, percent); });
    toolbar->overlayMessage.connect([this](const std::string& text, double) { messages.push_back(text); });
  }
  void TearDown() override {
    // The toolbar was built on the look model, the viewer and the window, so it goes first, then
    // the model, and the base class's objects last.
    toolbar.reset();
    lookModel.reset();
    ViewerFixture::TearDown();
  }

  // Hands the key straight to the toolbar, so keyboard focus plays no part. The character serves
  // as both key code and text, which makes 'R' and 'r' different keys.
  void press(char key) {
    Gui::KeyRecord record;
    record.code = static_cast<uint8_t>(key);
    record.text[0] = key;
    Gui::KeyEvent event(0, 0, record, 0);
    toolbar->keyPressEvent(event);
  }

  std::unique_ptr<LMR::LookModel> lookModel;
  std::unique_ptr<LMR::ViewerToolbar> toolbar;
  std::vector<std::pair<bool, int>> warnings;
  std::vector<std::string> messages;
};

// First and last row of the picture in a column of the viewer's 450 rows.
std::array<int, 2> pictureRows(const Screenshot& shot, int x) {
  // Both stay -1 when the whole column is background. Callers have to check for that, since last -
  // first + 1 would still give 1.
  int first = -1;
  int last = -1;
  for (int y = 0; y < 450; ++y) {
    bool background = true;
    // Only a pixel with all three channels from 35 to 41 is background; one channel outside that
    // range makes it picture.
    for (int c = 0; c < 3; ++c) background = background && std::abs(shot.at(x, y, c) - kBackground) <= 3;
    if (background) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

}  // namespace

TEST_F(ViewerToolbarTest, ZoomLabelAndWarningFollowTheViewer) {
  EXPECT_EQ(toolbar->getZoomLabel()->getText(), "100%");
  // No warning is expected at 50, 100 and 200 %, but one is at 25, 33, 75 and 150 %. The 1.0 entry
  // has to stay last, as the button checks after the loop rely on it.
  const struct {
    double zoom;
    const char* label;
    bool warn;
  } cases[] = {{0.5, "50 %", false}, {2.0, "200 %", false}, {0.25, "25 %", true},
               {0.75, "75 %", true}, {1.5, "150 %", true},  {0.333, "33 %", true},
               {1.0, "100 %", false}};
  for (const auto& c : cases) {
    // Cleared so that the warning checked below comes from this zoom and not from the one before.
    warnings.clear();
    viewer->setZoom(c.zoom, true);
    EXPECT_EQ(toolbar->getZoomLabel()->getText(), c.label) << c.zoom;
    ASSERT_FALSE(warnings.empty()) << c.zoom;
    EXPECT_EQ(warnings.back().first, c.warn) << c.zoom;
    // atoi stops at the space, so "33 %" gives 33, the percentage expected for 0.333.
    EXPECT_EQ(warnings.back().second, std::atoi(c.label)) << c.zoom;
  }
  EXPECT_TRUE(toolbar->getZoomOneToOneButton()->isChecked());
  EXPECT_FALSE(toolbar->getZoomToFitButton()->isChecked());
  viewer->zoomToFit();
  EXPECT_FALSE(toolbar->getZoomOneToOneButton()->isChecked());
  EXPECT_TRUE(toolbar->getZoomToFitButton()->isChecked());
}

TEST_F(ViewerToolbarTest, KeysSetZoomAndChannelView) {
  press('9');
  EXPECT_DOUBLE_EQ(viewer->getZoom().x, 9.0);
  EXPECT_EQ(toolbar->getZoomLabel()->getText(), "900 %");
  EXPECT_FALSE(warnings.back().first);
  press('2');
  EXPECT_DOUBLE_EQ(viewer->getZoom().x, 2.0);
  press('1');
  EXPECT_DOUBLE_EQ(viewer->getZoom().x, 1.0);
  press('+');
  EXPECT_GT(viewer->getZoom().x, 1.0);
  // Back to 1.0, because '+' left a larger zoom and '-' is checked against 1.0.
  press('1');
  press('-');
  EXPECT_LT(viewer->getZoom().x, 1.0);
  press('0');
  EXPECT_NEAR(viewer->getZoom().x, viewer->getFitZoom(), 1e-6);

  const struct {
    char key;
    int mode;
    const char* message;
  } channels[] = {{'R', 0, "Showing Red Channel\nPress shift + 'f' to show full RGB image"},
                  {'G', 1, "Showing Green Channel\nPress shift + 'f' to show full RGB image"},
                  {'B', 2, "Showing Blue Channel\nPress shift + 'f' to show full RGB image"},
                  {'F', 4, "Showing RGB image"}};
  for (const auto& c : channels) {
    messages.clear();
    press(c.key);
    EXPECT_EQ(viewer->getChannelMode(), c.mode) << c.key;
    ASSERT_EQ(messages.size(), 1u) << c.key;
    EXPECT_EQ(messages[0], c.message);
  }
  // Lower-case letters are not the toolbar's.
  for (char key : {'r', 'g', 'b', 'f'}) press(key);
  EXPECT_EQ(viewer->getChannelMode(), 4);
  // The one message is still that of 'F' from the last round of the loop, so the lower-case keys
  // added none.
  EXPECT_EQ(messages.size(), 1u);
}

// A channel view shows that channel of the picture as grey: red shows the
// full view's red in all three, green and blue theirs; F brings the colour
// back.
TEST_F(ViewerToolbarTest, ChannelViewsReadBackAsTheirChannel) {
  std::vector<uint16_t> frame(64 * 36 * 3);
  for (size_t p = 0; p < frame.size() / 3; ++p) {
    frame[p * 3] = 52000;
    frame[p * 3 + 1] = 26000;
    frame[p * 3 + 2] = 6000;
  }
  show(frame, 64, 36);
  Screenshot shot = shoot("toolbar-full-colour");
  ASSERT_GE(shot.width, 800);
  // The channel views are compared with this reading of the screen rather than with the frame's
  // codes, so the conversion from frame to screen need not be known here.
  const int full[3] = {shot.at(400, 225, 0), shot.at(400, 225, 1), shot.at(400, 225, 2)};
  // Gaps above 30 are wide against the tolerance of 2 used below; with closer values a view of the
  // wrong channel could pass.
  ASSERT_GT(full[0], full[1] + 30);
  ASSERT_GT(full[1], full[2] + 30);
  const struct {
    char key;
    int channel;
  } views[] = {{'R', 0}, {'G', 1}, {'B', 2}};
  for (const auto& v : views) {
    press(v.key);
    shot = shoot(std::string("toolbar-channel-") + v.key);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(shot.at(400, 225, c), full[v.channel], 2) << v.key << " " << c;
  }
  press('F');
  shot = shoot("toolbar-full-colour-again");
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(shot.at(400, 225, c), full[c], 2) << c;
}

// A squeeze of 2.0 from the selector halves the picture's height on screen.
TEST_F(ViewerToolbarTest, SqueezeTwoHalvesThePicturesHeight) {
  std::vector<uint16_t> frame(160 * 90 * 3, 45000);
  show(frame, 160, 90);
  viewer->zoomToFit();
  Screenshot shot = shoot("toolbar-squeeze-off");
  const std::array<int, 2> before = pictureRows(shot, 400);
  // Without a picture both heights would come out as 1, and 1 against 0.5 is within the tolerance
  // of 1.5, so that case has to be caught here.
  ASSERT_GE(before[0], 0);
  toolbar->getSqueezeSelector()->setSqueezeIndex(2);
  EXPECT_DOUBLE_EQ(viewer->getSqueeze(), 2.0);
  shot = shoot("toolbar-squeeze-2");
  const std::array<int, 2> after = pictureRows(shot, 400);
  // Rows are counted inclusively: a picture on rows 0 to 449 has 450, and about 225 are expected
  // after the squeeze.
  EXPECT_NEAR(after[1] - after[0] + 1, (before[1] - before[0] + 1) / 2.0, 1.5);
}

TEST_F(ViewerToolbarTest, ClipSqueezeSelectsTheMatchingEntry) {
  GuiComponents::SqueezeSelector& selector = *toolbar->getSqueezeSelector();
  auto* resources = dynamic_cast<Gui::KovaResource*>(window->getResource());
  ASSERT_NE(resources, nullptr);
  toolbar->applyClipSqueeze(true, 2.0);
  EXPECT_EQ(selector.getSqueezeIndex(), 2);
  EXPECT_EQ(selector.getButtonImage(), resources->mButtonToolbarDesqueezeBlueLMR);
  EXPECT_EQ(selector.getIconImage(), resources->mButtonToolbarDesqueeze20LMR);
  EXPECT_DOUBLE_EQ(viewer->getSqueeze(), 2.0);
  // Indexes do not follow the size of the factor: 1.3 is 1, 2.0 is 2 and 1.25 is 3. The 1.0 entry
  // comes last because the plain button image is checked right after the loop.
  const struct {
    double factor;
    int index;
  } table[] = {{1.25, 3}, {1.3, 1}, {1.33, 4}, {1.5, 5}, {1.65, 6}, {1.8, 7}, {1.0, 0}};
  for (const auto& c : table) {
    toolbar->applyClipSqueeze(true, c.factor);
    EXPECT_EQ(selector.getSqueezeIndex(), c.index) << c.factor;
    EXPECT_DOUBLE_EQ(viewer->getSqueeze(), c.factor);
  }
  EXPECT_EQ(selector.getButtonImage(), resources->mButtonToolbarDesqueezeLMR);
  // A clip without squeeze still ends with desqueezing on, at factor 1.
  toolbar->applyClipSqueeze(false, 1.0);
  EXPECT_EQ(selector.getSqueezeIndex(), 0);
  EXPECT_DOUBLE_EQ(viewer->getSqueeze(), 1.0);
  // A factor outside the table leaves the selector alone.
  toolbar->applyClipSqueeze(true, 2.0);
  toolbar->applyClipSqueeze(true, 1.2);
  EXPECT_EQ(selector.getSqueezeIndex(), 2);
  // An index outside the table shows no icon and reports nothing.
  int reports = 0;
  // Connected only now, so the selections made above are not counted.
  selector.factorSelected.connect([&](double) { ++reports; });
  selector.setSqueezeIndex(9);
  EXPECT_EQ(selector.getIconImage(), nullptr);
  EXPECT_EQ(reports, 0);
}

TEST_F(ViewerToolbarTest, TargetColorSpaceSetsTheVideoIcon) {
  auto* resources = dynamic_cast<Gui::KovaResource*>(window->getResource());
  ASSERT_NE(resources, nullptr);
  toolbar->setTargetColorSpace("P3-D65");
  EXPECT_EQ(toolbar->getVideoButton()->getSkin(), resources->mButtonToolbarDCID65LMR);
  // The name has to match with its space: this spelling does not bring up the 709 icon, and the
  // skin is still the one from the step before.
  toolbar->setTargetColorSpace("Rec.709");
  EXPECT_EQ(toolbar->getVideoButton()->getSkin(), resources->mButtonToolbarDCID65LMR);
  toolbar->setTargetColorSpace("Rec. 709");
  EXPECT_EQ(toolbar->getVideoButton()->getSkin(), resources->mButtonToolbar709LMR);
}

TEST_F(ViewerToolbarTest, Screenshot) {
  std::vector<uint16_t> frame(64 * 36 * 3, 30000);
  show(frame, 64, 36);
  toolbar->applyClipSqueeze(true, 1.5);
  toolbar->setLookInformationButton(true);
  Screenshot shot = shoot("viewer-toolbar");
  // The toolbar starts at row 450 and is 34 high, so the shot must reach row 483.
  ASSERT_GE(shot.height, 484);
  // The strip is drawn: not the window's black below the viewer.
  int drawn = 0;
  // Adds 1 for each of the 38 sampled columns whose pixel is not pure black. More than 30 are
  // required, so up to 7 samples may be black.
  for (int x = 20; x < 780; x += 20) drawn += shot.at(x, 470, 0) + shot.at(x, 470, 1) + shot.at(x, 470, 2) > 0;
  EXPECT_GT(drawn, 30);
}

}  // namespace ViewerToolbarTests
