/*
 * Keeps the entry's link to its menu; setDescendantOpen climbs from entry to menu to parent entry
 * until a top-level menu returns null. Ctrl and Shift with "n" read "ctrl + shift + n".
 */
#include "gui/MenuItem.h"

#include <utility>

#include "gui/KeyCodes.h"
#include "gui/Menu.h"

namespace Gui {

MenuItem::MenuItem(Menu* menu, std::string text) : mMenu(menu), mText(std::move(text)) {}

MenuItem::~MenuItem() = default;

void MenuItem::setDescendantOpen(bool open) {
  for (MenuItem* item = this; item; item = item->mMenu->getParentItem()) item->mDescendantOpen = open;
}

std::string MenuItem::shortcutText(const std::string& shortcut, int modifiers) {
  std::string text;
  if (modifiers & kModifierCtrl) text += "ctrl + ";
  if (modifiers & kModifierShift) text += "shift + ";
  if (modifiers & kModifierAlt) text += "alt + ";
  return text + shortcut;
}

}  // namespace Gui
