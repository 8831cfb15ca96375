#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "FolderTree.h"
#include "gui/Dropdown.h"
#include "gui/DropdownList.h"
#include "gui/FileChooser.h"
#include "gui/FileDialog.h"
#include "gui/KeyEvent.h"
#include "gui/List.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/gui/ImportedScreen.h"
#include "support/gui/WidgetFixture.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

// Screenshots of the chooser with its type list open, grabbed by ImageMagick
// from the X server. With LUMORA_SCREENSHOT_DIR naming a folder, the
// pictures are also left there to be looked at.
class ChooserScreenshotTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    if (IsSkipped()) return;
    mWindow->resize(kWidth, kHeight);
    ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == kWidth && mWindow->getHeight() == kHeight; }));
  }

  GuiTest::Screen screenshot(const std::string& name) {
    mWindow->drawFrame();
    mWindow->drawFrame();
    const std::string path = mFolder.file(name + ".png");
    GuiTest::Screen screen = GuiTest::importWindow(xWindowId(), kWidth, kHeight, path);
    if (screen.rgb.empty()) return screen;
    if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR")) {
      TestSupport::runProgram({"cp", path, std::string(keep) + "/" + name + ".png"});
    }
    return screen;
  }

  TestSupport::TemporaryFolder mFolder{"lumora-chooser-shot"};
};

TEST_F(ChooserScreenshotTest, TheChooserAndItsOpenTypeListAreDrawnOnTop) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(kWidth, kHeight);
  GuiTest::FolderTree tree;
  Gui::FileChooser::Request request;
  request.variant = Gui::FileDialog::Variant::Save;
  request.folder = tree.root();
  request.rows = Gui::FileDialog::makeFilterRows({"cube", "3dl", "edl"});
  request.fileName = "Grade";
  Gui::FileChooser chooser(mWindow.get(), request);
  chooser.open();
  chooser.getList()->selectItem(chooser.getList()->getItem(5), false, false);

  const GuiTest::Screen closed = screenshot("chooser");
  ASSERT_EQ(closed.rgb.size(), static_cast<size_t>(kWidth * kHeight * 3));
  Gui::List* list = chooser.getList();
  const int listLeft = list->getX(true);
  const int listTop = list->getY(true);
  // Rows of text in the list; the backdrop around the dialog untouched.
  EXPECT_TRUE(closed.hasInk(listLeft + 4, listTop, listLeft + 300, listTop + 20));
  EXPECT_TRUE(closed.hasInk(listLeft + 4, listTop + 12 * 20, listLeft + 300, listTop + 13 * 20));
  EXPECT_FALSE(closed.hasInk(0, 0, chooser.getX(true) - 45, kHeight));

  Gui::Dropdown* types = chooser.getTypes();
  types->openPopup();
  Gui::KeyRecord down;
  down.code = 131;
  down.special = 1;
  Gui::KeyEvent key(0, 0, down, 0);
  mWindow->keyPressEvent(key);
  const GuiTest::Screen open = screenshot("chooser-types-open");
  Gui::DropdownList* popup = types->getPopup();
  ASSERT_TRUE(popup->isVisible());
  // Five rows open below the selector, over the buttons' row: drawn on top.
  EXPECT_EQ(popup->getHeight(), 5 * 20 + 4);
  const int popupLeft = popup->getX(true);
  const int popupTop = popup->getY(true);
  EXPECT_NE(open.differenceTo(closed), "same");
  EXPECT_TRUE(open.hasInk(popupLeft + 4, popupTop + 44, popupLeft + 150, popupTop + 64));
  // The highlighted first row is black under its text.
  EXPECT_LT(open.at(popupLeft + popup->getWidth() - 30, popupTop + 2 + 10, 0), 10);
}

}  // namespace
