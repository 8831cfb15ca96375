/*
 * Sets up a window with a menu bar holding File and Edit menus, and gives the tests helpers to
 * work it. Mouse and key helpers build events and pass them directly to the window, which routes
 * them to the menus. Each entry that carries out a command adds a short word to mChosen when
 * activated, so a test can compare what was chosen and in which order.
 */
#include "MenuFixture.h"

#include "gui/MenuBar.h"
#include "gui/MenuItemLinux.h"
#include "gui/MenuLinux.h"
#include "gui/MouseEvent.h"

namespace GuiTest {

void MenuTest::SetUp() {
  WidgetTest::SetUp();
  // A skip in the base SetUp returns only from that function, so without this check the code below
  // would go on without a usable window.
  if (IsSkipped()) return;
  mBackdrop = std::make_unique<Backdrop>(mWindow.get());
  mBackdrop->resize(400, 300);
  mBar = std::make_unique<Gui::MenuBar>(mWindow.get(), 1000);
  mBar->resize(400, 20);
  mMenu = std::make_unique<Gui::MenuLinux>(mBar.get(), mWindow.get());
  const auto log = [this](Gui::MenuItem* item, const std::string& text) {
    // The text is captured by copy because the handler runs long after this call has returned.
    item->activated.connect([this, text] { mChosen.push_back(text); });
  };
  Gui::Menu* file = mMenu->addItem("File", "", 0)->createSubmenu();
  log(file->addItem("New Look File...", "n", Gui::kModifierCtrl | Gui::kModifierShift), "new");
  log(file->addItem("Open", "o", Gui::kModifierCtrl), "open");
  file->addSeparator();
  // Export only opens a submenu, so it is not logged; its two entries are.
  Gui::Menu* exports = file->addItem("Export", "", 0)->createSubmenu();
  log(exports->addItem("Cube", "", 0), "cube");
  log(exports->addItem("3dl", "", 0), "3dl");
  log(file->addItem("Quit", "q", Gui::kModifierCtrl), "quit");
  Gui::Menu* edit = mMenu->addItem("Edit ", "", 0)->createSubmenu();
  log(edit->addItem("Undo", "z", Gui::kModifierCtrl), "undo");
  // Same letter as Undo: only Shift tells the two shortcuts apart.
  log(edit->addItem("Redo", "z", Gui::kModifierCtrl | Gui::kModifierShift), "redo");
}

void MenuTest::TearDown() {
  // The menu was built on the bar and the window, so it goes first and the window, in the base
  // class, last.
  mMenu.reset();
  mBar.reset();
  mBackdrop.reset();
  WidgetTest::TearDown();
}

// A bad index throws from at() and fails the test; the returned pointer still belongs to the menu.
Gui::MenuItemLinux* MenuTest::entry(Gui::MenuLinux* menu, size_t index) const { return menu->getItems().at(index).get(); }

Gui::MenuLinux* MenuTest::submenu(Gui::MenuItemLinux* item) const { return item->getSubmenu(); }

Gui::MenuItemLinux* MenuTest::topEntry(size_t index) const { return entry(mMenu.get(), index); }

void MenuTest::click(const Gui::Object* object) {
  // Alternates between -3 and +3, so two clicks in a row on the same object land 6 pixels apart.
  const int dx = (mClicks++ % 2) * 6 - 3;
  clickAt(object->getX(true) + object->getWidth() / 2 + dx, object->getY(true) + object->getHeight() / 2);
}

void MenuTest::clickAt(int x, int y) {
  Gui::MouseEvent press(x, y, Gui::kButtonLeft, 0);
  mWindow->mousePressEvent(press);
  Gui::MouseEvent release(x, y, Gui::kButtonLeft, 0);
  mWindow->mouseReleaseEvent(release);
}

void MenuTest::moveTo(const Gui::Object* object) {
  moveAt(object->getX(true) + object->getWidth() / 2, object->getY(true) + object->getHeight() / 2);
}

void MenuTest::moveAt(int x, int y) {
  Gui::MouseEvent move(x, y, Gui::kButtonLeft, 0);
  mWindow->mouseMoveEvent(move);
}

bool MenuTest::key(char code, Gui::Modifiers modifiers, bool special) {
  Gui::KeyRecord record;
  record.code = static_cast<std::uint8_t>(code);
  // Only ordinary keys carry text; a special key is known by its code and flag alone.
  if (!special) record.text[0] = code;
  record.special = special ? 1 : 0;
  Gui::KeyEvent event(0, 0, record, modifiers);
  mWindow->keyPressEvent(event);
  // Tells the caller whether the key was taken, for instance as a shortcut.
  return event.isAccepted();
}

}  // namespace GuiTest
