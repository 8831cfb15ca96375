/*
 * Draws one window with widgets in their various states, grabs it from the X server and compares
 * it with the skin images built into the program. ImageMagick decodes the skins, and Decoded::over
 * blends them over the grey backdrop to get the colours expected on screen. The helpers add
 * widgets to a shared list that keeps them alive until the picture is taken. Pixels are compared
 * for the toolbar buttons, checkboxes and radio buttons; the panels, clip list, tooltip and dialog
 * appear in the picture without being compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/Dialog.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/MouseEvent.h"
#include "gui/RadioButton.h"
#include "gui/ResourceEntry.h"
#include "gui/Scrollbar.h"
#include "gui/ScrollingArea.h"
#include "gui/TimerInterface.h"
#include "gui/Tooltip.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/gui/ImportedScreen.h"
#include "support/gui/WidgetFixture.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// An image as ImageMagick decodes it, RGBA.
struct Decoded {
  int width = 0;
  int height = 0;
  std::string rgba;

  // The pixel blended over the backdrop, as the window shows it.
  int over(int x, int y, int channel) const {
    const auto* p = reinterpret_cast<const unsigned char*>(rgba.data()) + (static_cast<size_t>(y) * width + x) * 4;
    // Mixes by alpha, and the 127 rounds to the nearest value instead of down. Alpha 255 gives the
    // pixel's own colour and alpha 0 the backdrop's grey.
    return (p[channel] * p[3] + GuiTest::kBackdropGrey * (255 - p[3]) + 127) / 255;
  }
};

class ScreenshotTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    if (IsSkipped()) return;
    mWindow->resize(kWidth, kHeight);
    // The X server resizes the window in its own time, so the test waits for the new size before
    // anything is placed or drawn.
    ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == kWidth && mWindow->getHeight() == kHeight; }));
    mFolder = std::make_unique<TestSupport::TemporaryFolder>("lumora-screenshot");
  }

  // Writes the embedded PNG to a file so that ImageMagick can read it. The name must be in the
  // resource table, as the entry is used without a check.
  Decoded decode(const std::string& name) {
    const Gui::ResourceEntry* entry = mWindow->findResource(name);
    const std::string path = mFolder->file(name + ".png");
    TestSupport::writeFile(path, std::string(reinterpret_cast<const char*>(entry->data), entry->size));
    Decoded image;
    std::string size;
    TestSupport::runProgram({"identify", "-format", "%w %h", path}, &size);
    // identify prints width and height with a space between them, so "100 26" is split there.
    image.width = std::stoi(size.substr(0, size.find(' ')));
    image.height = std::stoi(size.substr(size.find(' ') + 1));
    TestSupport::runProgram({"convert", path, "-depth", "8", "rgba:-"}, &image.rgba);
    return image;
  }

  // The window as ImageMagick's import grabs it from the X server.
  GuiTest::Screen screenshot(const std::string& path) {
    // The grab reads what the X server shows, so the widgets' latest state has to be drawn first.
    mWindow->drawFrame();
    mWindow->drawFrame();
    return GuiTest::importWindow(xWindowId(), kWidth, kHeight, path);
  }

  std::unique_ptr<TestSupport::TemporaryFolder> mFolder;
};

// Every pixel of the frame drawn unscaled at (x, y) against the skin's
// frame as ImageMagick decodes it.
void expectFrame(const GuiTest::Screen& screen, int x, int y, const Decoded& skin, int frameX, int frameWidth,
                 const std::string& what) {
  for (int sy = 0; sy < skin.height; ++sy) {
    for (int sx = 0; sx < frameWidth; ++sx) {
      for (int c = 0; c < 3; ++c) {
        // A difference of 1 is allowed for rounding in the blend. A failed ASSERT leaves this
        // helper only, so the caller goes on to the next widget.
        ASSERT_NEAR(screen.at(x + sx, y + sy, c), skin.over(frameX + sx, sy, c), 1) << what << " " << sx << "," << sy;
      }
    }
  }
}

// The four 5 x 5 corners of a nine-patch drawn at (x, y) in w x h.
void expectCorners(const GuiTest::Screen& screen, int x, int y, int w, int h, const Decoded& skin, int frameX,
                   int frameWidth, const std::string& what) {
  // A nine-patch stretches its middle, but its corners keep their pixels, so they can be compared
  // one to one. dx and dy count inwards from each corner: for a frame at 40 that is 20 wide, dx 0
  // on the right is skin column 59, matched with the last column of the widget.
  for (int dy = 0; dy < 5; ++dy) {
    for (int dx = 0; dx < 5; ++dx) {
      for (int c = 0; c < 3; ++c) {
        const int right = frameX + frameWidth - 1 - dx;
        const int bottom = skin.height - 1 - dy;
        ASSERT_NEAR(screen.at(x + dx, y + dy, c), skin.over(frameX + dx, dy, c), 1) << what << " top-left";
        ASSERT_NEAR(screen.at(x + w - 1 - dx, y + dy, c), skin.over(right, dy, c), 1) << what << " top-right";
        ASSERT_NEAR(screen.at(x + dx, y + h - 1 - dy, c), skin.over(frameX + dx, bottom, c), 1) << what;
        ASSERT_NEAR(screen.at(x + w - 1 - dx, y + h - 1 - dy, c), skin.over(right, bottom, c), 1) << what;
      }
    }
  }
}

Gui::Label* addLabel(Gui::Object* parent, std::vector<std::unique_ptr<Gui::Object>>& owned, int x, int y,
                     const std::string& text) {
  auto label = std::make_unique<Gui::Label>(parent);
  label->setText(text);
  // The size is fitted to the text, so this has to follow setText.
  label->adjustSize();
  label->setPosition(x, y, false);
  // The plain pointer is taken before the label moves into owned, which then keeps it alive for
  // the caller.
  Gui::Label* result = label.get();
  owned.push_back(std::move(label));
  return result;
}

// Builds any widget that has a text, passing the extra arguments to its constructor after the
// parent, such as a checkbox's flag. The returned pointer lets a call resize or select the widget
// at once; owned must outlive its use.
template <typename Widget, typename... Arguments>
Widget* add(std::vector<std::unique_ptr<Gui::Object>>& owned, Gui::Object* parent, int x, int y,
            const std::string& text, Arguments... arguments) {
  auto widget = std::make_unique<Widget>(parent, arguments...);
  widget->setText(text);
  widget->adjustSize();
  widget->setPosition(x, y, false);
  Widget* result = widget.get();
  owned.push_back(std::move(widget));
  return result;
}

TEST_F(ScreenshotTest, EveryWidgetShowsTheFrameOfItsState) {
  GuiTest::Backdrop backdrop(mWindow.get());
  backdrop.resize(kWidth, kHeight);
  std::vector<std::unique_ptr<Gui::Object>> owned;

  // A toolbar row straight on the backdrop, one button per state.
  const std::vector<std::string> states = {"Normal", "Pressed", "Active", "Disabled"};
  std::vector<Gui::Button*> buttons;
  for (size_t index = 0; index < states.size(); ++index) {
    Gui::Button* button = add<Gui::Button>(owned, mWindow.get(), 20 + 110 * static_cast<int>(index), 20,
                                           states[index]);
    // Replaces the size fitted to the text, so that each button is 100 x 26, the size the corner
    // checks at the end assume. The buttons start at x 20, 130, 240 and 350.
    button->resize(100, 26);
    buttons.push_back(button);
  }
  buttons[2]->setActive(true);
  buttons[3]->setEnabled(false);
  Gui::MouseEvent press(buttons[1]->getX(true) + 10, 30, 0, 0);
  // The press goes straight to the button, at a point inside it, and no release follows, so it is
  // still pressed when the picture is taken.
  buttons[1]->mousePressEvent(press);
  Gui::Checkbox* unchecked = add<Gui::Checkbox>(owned, mWindow.get(), 470, 23, "Clip", false);
  Gui::Checkbox* checked = add<Gui::Checkbox>(owned, mWindow.get(), 540, 23, "Grade", false);
  checked->setCheckedState(true);
  Gui::Checkbox* partial = add<Gui::Checkbox>(owned, mWindow.get(), 620, 23, "Mixed", true);
  partial->setCheckState(Gui::Checkbox::Partial);
  Gui::RadioButton* selected = add<Gui::RadioButton>(owned, mWindow.get(), 470, 60, "Rec.709");
  selected->setSelected(true, true);
  Gui::RadioButton* unselected = add<Gui::RadioButton>(owned, mWindow.get(), 560, 60, "Log");

  // An enabled panel and the same panel disabled.
  for (int panel = 0; panel < 2; ++panel) {
    auto group = std::make_unique<Gui::Group>(mWindow.get(), Gui::Group::WithTitle);
    group->setPosition(20 + 390 * panel, 100, false);
    group->resize(370, 200);
    group->setTitle(panel == 0 ? "Primaries" : "Primaries (locked)", 0, 0, 0);
    // Both panels get the same children; the second is disabled through its group alone, with no
    // call on the children themselves.
    group->setEnabled(panel == 0);
    // Taken before the group moves into owned, as group is empty afterwards.
    Gui::Object* parent = group.get();
    owned.push_back(std::move(group));
    addLabel(parent, owned, 20, 50, "Exposure");
    addLabel(parent, owned, 20, 80, "Saturation");
    add<Gui::Button>(owned, parent, 250, 45, "Reset")->resize(90, 26);
    add<Gui::Checkbox>(owned, parent, 20, 115, "Bypass", false)->setCheckedState(true);
    add<Gui::RadioButton>(owned, parent, 20, 150, "Scene")->setSelected(true, true);
    add<Gui::RadioButton>(owned, parent, 130, 150, "Display");
    Gui::Label* value = addLabel(parent, owned, 200, 50, "+0.35 EV");
    value->setTextColor(0x0097F2FF);
  }

  // A scrolled clip list and a small group of outputs.
  auto list = std::make_unique<Gui::Object>(mWindow.get(), -1);
  // Room for 24 rows of 20 pixels, 480 in all. That is far more than the 164 the area below shows,
  // so there is something to scroll.
  list->resize(330, 20 * 24);
  for (int row = 0; row < 24; ++row) {
    // Row 13 stands at y 264 and reads A001_C03_1214.kraw: the tens go into the first number and
    // the units into the second.
    addLabel(list.get(), owned, 10, 4 + 20 * row,
             "A00" + std::to_string(row / 10) + "_C0" + std::to_string(row % 10) + "_1214.kraw");
  }
  Gui::Group frame(mWindow.get(), Gui::Group::WithoutTitle);
  frame.setPosition(20, 320, false);
  frame.resize(370, 170);
  Gui::ScrollingArea area(&frame, list.get());
  area.setPosition(2, 2, false);
  area.resize(366, 164);
  area.getVerticalScrollbar()->setValue(50, false);
  Gui::Group outputs(mWindow.get(), Gui::Group::Small);
  outputs.setPosition(410, 330, false);
  outputs.resize(370, 60);
  outputs.setTitle("Output", 0, 0, 0);
  addLabel(&outputs, owned, 15, 20, "Look file: Warm Dailies.cube");
  Gui::Group separator(mWindow.get(), Gui::Group::Separator);
  separator.setPosition(410, 400, false);
  separator.resize(370, 12);

  Gui::Button stop(mWindow.get());
  stop.setText("Stop");
  stop.setPosition(20, 545, false);
  stop.resize(100, 26);
  stop.setToolTip("Stop [space key]", 1000.0);
  Gui::MouseEvent hover(40, 555, 0, 0);
  // The hover comes before the dialog is shown, because an open dialog takes the mouse input. The
  // tooltip's own delay is far too long for a test, so its timer is fired by hand, and pumpUntil
  // then lets the window show it.
  mWindow->mouseMoveEvent(hover);
  stop.getToolTip()->getTimer()->mTimeout(stop.getToolTip()->getTimer());
  ASSERT_TRUE(pumpUntil([&stop] { return stop.getToolTip()->isShown(); }));

  Gui::Dialog dialog(mWindow.get());
  dialog.resize(300, 140);
  dialog.setPosition(450, 430, false);
  dialog.setTitle("Export Look");
  addLabel(&dialog, owned, 20, 50, "Write the look as a 33-point cube?");
  add<Gui::Button>(owned, &dialog, 100, 95, "Cancel")->resize(90, 26);
  add<Gui::Button>(owned, &dialog, 200, 95, "Export")->resize(90, 26);
  dialog.setVisible(true);

  const std::string path = mFolder->file("widgets.png");
  const GuiTest::Screen screen = screenshot(path);
  // Makes sure the grab has all its pixels, three bytes each, before the checks below read from
  // it.
  ASSERT_EQ(screen.rgb.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  // Copies the picture to a folder named in the environment. This happens before the comparisons,
  // so the picture is there to look at when one of them fails.
  if (const char* keep = std::getenv("LUMORA_SCREENSHOT_DIR")) {
    TestSupport::writeFile(std::string(keep) + "/widgets.png", TestSupport::readFile(path));
  }

  const Decoded button = decode("ButtonImage");
  // Normal, pressed, active and disabled are frames 0, 1, 2 and 4 of five.
  const std::vector<int> frames = {0, 1, 2, 4};
  for (size_t index = 0; index < frames.size(); ++index) {
    // Frames are 20 wide, so the disabled one, frame 4, starts at column 80 of the skin.
    expectCorners(screen, buttons[index]->getX(true), 20, 100, 26, button, frames[index] * 20, 20, states[index]);
  }
  const Decoded check = decode("CheckboxImage");
  // The image is centred in the widget's height and sits one pixel lower: in a widget 26 high, an
  // image 20 high would start 3 + 1 = 4 pixels below the top.
  const auto boxTop = [&check](Gui::Checkbox* box) { return box->getY(true) + (box->getHeight() - check.height) / 2 + 1; };
  expectFrame(screen, unchecked->getX(true), boxTop(unchecked), check, 0, 20, "unchecked");
  // Checkbox frames are 20 wide, so offsets 0, 40 and 60 are frames 0, 2 and 3.
  expectFrame(screen, checked->getX(true), boxTop(checked), check, 40, 20, "checked");
  expectFrame(screen, partial->getX(true), boxTop(partial), check, 60, 20, "partial");
  const Decoded radio = decode("RadioButtonImage");
  const auto radioTop = [&radio](Gui::RadioButton* r) { return r->getY(true) + (r->getHeight() - radio.height) / 2 + 1; };
  // The radio skin holds the selected frame first and the unselected one beside it, each 13 wide.
  expectFrame(screen, selected->getX(true), radioTop(selected), radio, 0, 13, "selected");
  expectFrame(screen, unselected->getX(true), radioTop(unselected), radio, 13, 13, "unselected");
}

}  // namespace
