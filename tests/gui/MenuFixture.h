#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/KeyEvent.h"
#include "gui/MenuBar.h"
#include "gui/MenuItemLinux.h"
#include "gui/MenuLinux.h"
#include "support/gui/WidgetFixture.h"

namespace GuiTest {

// The application's kind of main menu on a menu bar across the window's top:
// "File" (with the "Export" cascade) and "Edit ", each chosen entry logged by
// its text.
class MenuTest : public WidgetTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  Gui::MenuItemLinux* entry(Gui::MenuLinux* menu, size_t index) const;
  Gui::MenuLinux* submenu(Gui::MenuItemLinux* item) const;
  Gui::MenuItemLinux* topEntry(size_t index) const;
  Gui::MenuItemLinux* fileEntry(size_t index) const { return entry(submenu(topEntry(0)), index); }

  // Synthetic input through the window. Clicks on one object alternate
  // between two points 6 pixels apart, so that no two make a double click.
  void click(const Gui::Object* object);
  void clickAt(int x, int y);
  void moveTo(const Gui::Object* object);
  void moveAt(int x, int y);
  bool key(char code, Gui::Modifiers modifiers, bool special = false);

  std::unique_ptr<Backdrop> mBackdrop;
  std::unique_ptr<Gui::MenuBar> mBar;
  std::unique_ptr<Gui::MenuLinux> mMenu;
  std::vector<std::string> mChosen;
  int mClicks = 0;
};

}  // namespace GuiTest
