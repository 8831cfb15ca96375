/*
 * Drives a dropdown with xdotool, so that clicks and keys travel through the X server before they
 * reach the widget. xdotool returns before the window has handled its input, so each action is
 * followed by pumpUntil, which waits for the visible effect. The pointer positions are screen
 * coordinates used as window coordinates, which needs the window at the screen's origin.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Dropdown.h"
#include "gui/DropdownList.h"
#include "support/gui/KovaDesktopFixture.h"

namespace {

using DropdownInputTest = GuiTest::KovaDesktopTest;

// Real clicks and keys from the X server: open, choose a row, open again and
// choose with the arrows and Return.
TEST_F(DropdownInputTest, ChoosesByClickAndByArrows) {
  Gui::Dropdown dropdown(mWindow.get(), -1);
  dropdown.setPosition(50, 40, true);
  dropdown.resize(160, dropdown.getDefaultHeight());
  for (const char* text : {"Rec.709", "P3 D65", "Rec.2020", "Log"}) dropdown.addItem(text);
  std::vector<std::string> reports;
  dropdown.mSelectionChanged.connect(
      [&reports](Gui::Control&, int index, const std::string& text) { reports.push_back(std::to_string(index) + " " + text); });

  xdotool({"mousemove", "100", "50", "click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return dropdown.isOpen(); }));
  // Rows are 20 pixels high: two full rows plus half of one is the middle of row 2, "Rec.2020".
  const int rowY = dropdown.getPopup()->getY(true) + 2 * 20 + 10;
  xdotool({"mousemove", "120", std::to_string(rowY), "click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !dropdown.isOpen(); }));
  EXPECT_EQ(dropdown.getText(), "Rec.2020");
  EXPECT_EQ(reports, std::vector<std::string>{"2 Rec.2020"});

  xdotool({"mousemove", "140", "50", "click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return dropdown.isOpen(); }));
  // The highlight stays where the pointer left it (row 2) and moves from there.
  const std::vector<std::pair<std::string, int>> steps = {{"Up", 1}, {"Down", 2}, {"Down", 3}, {"Down", 0},
                                                          {"Up", 3}};
  // One key at a time, each awaited, so that a failure names the step that went wrong. Down from
  // row 3 wraps to 0, and Up from 0 wraps to 3.
  for (const auto& [name, highlighted] : steps) {
    xdotool({"key", name});
    EXPECT_TRUE(pumpUntil([&] { return dropdown.getPopup()->getCurrentIndex() == highlighted; }))
        << name << " left " << dropdown.getPopup()->getCurrentIndex();
  }
  xdotool({"key", "Return"});
  ASSERT_TRUE(pumpUntil([&] { return !dropdown.isOpen(); }));
  EXPECT_EQ(dropdown.getText(), "Log");
  EXPECT_EQ(dropdown.getCurrentIndex(), 3);
  EXPECT_EQ(reports.back(), "3 Log");
  EXPECT_FALSE(mWindow->hasGrab());
}

}  // namespace
