/*
 * Checks the look panel's info tab on a real window: its texts, where its rows lie, and how it
 * holds the keyboard during an edit. The fixture builds a look model and a tab on top of the
 * window that its base class provides. Where a test changes the model, it then calls one of the
 * tab's show or refresh methods before it reads the labels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "MainWindowFixture.h"
#include "app/look/LookModel.h"
#include "app/panel/LookInfoTab.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/Label.h"
#include "gui/Resource.h"
#include "gui/TextField.h"
#include "gui/Window.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace LookInfoTabTests {

namespace {

// A valid identity user 3D LUT of 33 points per axis, as a ".cube" file.
std::string writeCube(const TestSupport::TemporaryFolder& folder) {
  std::ostringstream out;
  out << "LUT_3D_SIZE 33\n";
  // Red runs fastest and blue slowest, the order in which a .cube file lists its entries. Dividing
  // by 32, not 33, spreads the 33 points over the full range: index 16 gives 0.5 and index 32
  // exactly 1.
  for (int b = 0; b < 33; ++b)
    for (int g = 0; g < 33; ++g)
      for (int r = 0; r < 33; ++r) out << r / 32.0 << ' ' << g / 32.0 << ' ' << b / 32.0 << '\n';
  const std::string path = folder.file("night.cube");
  TestSupport::writeFile(path, out.str());
  return path;
}

class LookInfoTabTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A skip in the base class ends only its own SetUp, so without this check the set-up would go
    // on for a skipped test.
    if (IsSkipped()) return;
    window->getResource()->load(window.get());
    model = std::make_unique<LMR::LookModel>();
    tab = std::make_unique<LMR::LookInfoTab>(window.get(), *model);
  }
  void TearDown() override {
    // The tab was built on the window and on a reference to the model, so it goes first and the
    // base class cleans up last. After a skip both pointers are still null and the resets do
    // nothing.
    tab.reset();
    model.reset();
    MainWindowFixture::TearDown();
  }

  struct Place {
    int x;
    int y;
    bool operator==(const Place&) const = default;
  };
  static Place at(const Gui::Object& object) { return {object.getX(false), object.getY(false)}; }

  std::unique_ptr<LMR::LookModel> model;
  std::unique_ptr<LMR::LookInfoTab> tab;
};

TEST_F(LookInfoTabTest, ANewTabShowsItsCaptionsAndNoUserLut) {
  EXPECT_EQ(tab->getName(), "LMR Look Info Tab");
  EXPECT_EQ(tab->getLookNameCaption().getText(), "Look name: ");
  EXPECT_EQ(tab->getLutNameCaption().getText(), "3D lut name: ");
  EXPECT_EQ(tab->getLutWarningCaption().getText(), "Lut warning: ");
  EXPECT_EQ(tab->getLookInfoCaption().getText(), "Look Info: ");
  EXPECT_EQ(tab->getLookName().getText(), " ");
  EXPECT_EQ(tab->getLutName().getText(), "No User LUT set.");
  EXPECT_EQ(tab->getLutWarning().getText(), "No User LUT set.");
  EXPECT_EQ(tab->getLookInfo(), " Look info goes here.");
  EXPECT_EQ(tab->getLookInfoField().getWidth(), 200);
  EXPECT_EQ(tab->getLookInfoField().getHeight(), 20);
  EXPECT_TRUE(tab->getLookInfoField().isEnabled());
  EXPECT_GT(tab->getLookNameCaption().getWidth(), 0);
  EXPECT_GT(tab->getLookNameCaption().getHeight(), 0);

  tab->setLookInfo("Shot on the pier");
  EXPECT_EQ(tab->getLookInfo(), "Shot on the pier");
}

TEST_F(LookInfoTabTest, RowsFollowTheCaptionHeightsWhateverTheSize) {
  // Each row hangs on the heights of the captions above it: with captions 20 high, the LUT row
  // lies at 90 and the warning row at 90 + 20 + 40 = 150.
  const int lutRow = tab->getLookNameCaption().getHeight() + 70;
  const int warningRow = lutRow + tab->getLutNameCaption().getHeight() + 40;
  // In the second size the column at x 450 lies beyond the 300 width, so a layout that squeezed or
  // wrapped its rows would fail here.
  for (const auto& [width, height] : {std::pair{900, 400}, std::pair{300, 90}}) {
    tab->resize(width, height);
    EXPECT_EQ(at(tab->getLookNameCaption()), (Place{50, 30}));
    EXPECT_EQ(at(tab->getLookName()), (Place{150, 30}));
    EXPECT_EQ(at(tab->getLutNameCaption()), (Place{50, lutRow}));
    EXPECT_EQ(at(tab->getLutName()), (Place{150, lutRow}));
    EXPECT_EQ(at(tab->getLutWarningCaption()), (Place{50, warningRow}));
    EXPECT_EQ(at(tab->getLutWarning()), (Place{150, warningRow}));
    EXPECT_EQ(at(tab->getLookInfoCaption()), (Place{450, 20}));
    EXPECT_EQ(at(tab->getLookInfoField()), (Place{450, 40}));
  }
}

TEST_F(LookInfoTabTest, UserLutNameAndWarningKeepTheLabelSizes) {
  const ErrorValue loaded = model->loadLutFile(writeCube(*home));
  ASSERT_EQ(loaded.isError, 0) << loaded.message;
  // Taken before showUserLutName changes the text, so that a label fitting itself to its new text
  // would show up below.
  const int nameWidth = tab->getLutName().getWidth();
  model->setBadLut(true);
  // This call has to bring the warning up to date as well, since no refreshLutWarning comes
  // between it and setBadLut.
  tab->showUserLutName();
  EXPECT_EQ(tab->getLutName().getText(), "night.cube");
  EXPECT_EQ(tab->getLutWarning().getText(), "BAD LUT WARNING!");
  EXPECT_EQ(tab->getLutName().getWidth(), nameWidth);
  model->setBadLut(false);
  tab->refreshLutWarning();
  EXPECT_EQ(tab->getLutWarning().getText(), " ");
  tab->showNoUserLut();
  EXPECT_EQ(tab->getLutName().getText(), "No User LUT set.");
  EXPECT_EQ(tab->getLutWarning().getText(), "No User LUT set.");

  // Unlike the LUT name, the look name's label does grow with its text.
  const int blankWidth = tab->getLookName().getWidth();
  tab->setLookName("Harbour at dusk");
  EXPECT_EQ(tab->getLookName().getText(), "Harbour at dusk");
  EXPECT_GT(tab->getLookName().getWidth(), blankWidth);
}

TEST_F(LookInfoTabTest, EditingTheLookInfoHoldsTheKeyboardUntilItEnds) {
  Gui::TextField& field = tab->getLookInfoField();
  field.editAll();
  EXPECT_TRUE(window->hasGrab());
  // Emitting the signal directly ends the edit without a key press; its handlers must both release
  // the grab and leave the editing state.
  field.mEditingFinished(field);
  EXPECT_FALSE(window->hasGrab());
  EXPECT_FALSE(field.isEditing());
}

}  // namespace

}  // namespace LookInfoTabTests
