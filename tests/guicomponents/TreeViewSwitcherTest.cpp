/*
 * Clicks through the two-button view switcher with real pointer input sent by xdotool, and checks
 * its layout, its checked button and its signal. Events from the X server arrive with a delay, so
 * after a click pumpUntil() runs until the expected number of announcements is there. Only then is
 * the state compared.
 */
#include "guicomponents/TreeViewSwitcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Button.h"
#include "support/gui/KovaDesktopFixture.h"

namespace {

using GuiComponents::TreeViewSwitcher;
using TreeViewSwitcherTest = GuiTest::KovaDesktopTest;

// Keeps the order of the children, on which the test relies to tell list from preview. The
// pointers are valid only while the switcher lives.
std::vector<Gui::Button*> buttonsOf(TreeViewSwitcher& switcher) {
  std::vector<Gui::Button*> buttons;
  for (Gui::Object* child : switcher.getChildren())
    if (auto* button = dynamic_cast<Gui::Button*>(child)) buttons.push_back(button);
  return buttons;
}

TEST_F(TreeViewSwitcherTest, ClicksCheckOneButtonAndEveryClickAnnouncesTheMode) {
  xWindowId();
  TreeViewSwitcher switcher(mWindow.get());
  switcher.setPosition(100, 100, false);
  const std::vector<Gui::Button*> buttons = buttonsOf(switcher);
  ASSERT_EQ(buttons.size(), 2u);
  Gui::Button& list = *buttons[0];
  Gui::Button& preview = *buttons[1];
  ASSERT_GT(list.getWidth(), 0);
  // Both buttons stand side by side with a gap of two pixels.
  EXPECT_EQ(switcher.getWidth(), list.getWidth() + preview.getWidth() + 2);
  EXPECT_EQ(preview.getX(false), list.getWidth() + 2);
  EXPECT_EQ(switcher.getViewType(), TreeViewSwitcher::List);
  EXPECT_TRUE(list.isChecked());
  EXPECT_FALSE(preview.isChecked());

  std::vector<TreeViewSwitcher::ViewType> announced;
  switcher.viewTypeChanged.connect([&announced](TreeViewSwitcher::ViewType type) { announced.push_back(type); });
  const std::string previewX = std::to_string(preview.getX(true) + preview.getWidth() / 2);
  const std::string previewY = std::to_string(preview.getY(true) + preview.getHeight() / 2);
  xdotool({"mousemove", "--sync", previewX, previewY, "click", "1"});
  ASSERT_TRUE(pumpUntil([&announced] { return announced.size() == 1; }));
  EXPECT_EQ(switcher.getViewType(), TreeViewSwitcher::Preview);
  EXPECT_FALSE(list.isChecked());
  EXPECT_TRUE(preview.isChecked());

  // Away and back, so that the second click is no double click.
  xdotool({"mousemove", "--sync", "600", "500", "click", "1"});
  xdotool({"mousemove", "--sync", previewX, previewY, "click", "1"});
  ASSERT_TRUE(pumpUntil([&announced] { return announced.size() == 2; }));
  // The second click hits the button that is already checked and is announced all the same.
  EXPECT_EQ(announced, (std::vector<TreeViewSwitcher::ViewType>{TreeViewSwitcher::Preview, TreeViewSwitcher::Preview}));

  switcher.setViewType(TreeViewSwitcher::List);
  // No pumping is needed here: setViewType() emits the signal before it returns.
  EXPECT_EQ(announced.back(), TreeViewSwitcher::List);
  EXPECT_TRUE(list.isChecked());
  EXPECT_FALSE(preview.isChecked());
}

}  // namespace
