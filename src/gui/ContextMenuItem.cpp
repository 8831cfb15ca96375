/*
 * Builds a menu entry from a text label and an optional shortcut label, tracks the pointer over
 * it, and on release either activates it or opens and closes its submenu. The entry owns its
 * submenu through ContextMenuBase, so it can create, place and show one without knowing the
 * concrete menu. Nested entries cooperate through a descendant-open flag: an entry whose submenu
 * opens or closes sets it on the entry one level up, and that entry then keeps its own submenu
 * showing.
 */
#include "gui/ContextMenuItem.h"

#include "gui/ContextMenuBase.h"
#include "gui/GreyQuad.h"
#include "gui/Label.h"
#include "gui/Menu.h"
#include "gui/MouseEvent.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

ContextMenuItem::ContextMenuItem(ContextMenuBase* menu, const std::string& text, const std::string& shortcut,
                                 int modifiers)
    : MenuItem(menu->entryMenu(), text),
      Object(menu->entryParent(), -1),
      mLabel(std::make_unique<Label>(this)),
      mOwnerMenu(menu),
      mModifiers(modifiers),
      mShortcut(shortcut) {
  mName = "Context Menu Item";
  mTextColor = mLabel->getTextColor();
  mLabel->setText(text);
  mLabel->adjustSize();
  mLabel->setPosition(8, 6, false);
  if (shortcut.empty()) {
    resize(mLabel->getWidth() + 30, mLabel->getHeight() + 12);
  } else {
    mShortcutLabel = std::make_unique<Label>(this);
    mShortcutLabel->setText(shortcutText(shortcut, modifiers));
    mShortcutLabel->adjustSize();
    mShortcutLabel->setAlignment(Label::Right, Label::Centre);
    // The extra 32 covers both margins and the gap: a text 40 wide and a shortcut 50 wide give
    // 122, with the text ending at 48 and setSize putting the shortcut at 122 - 50 - 6 = 66.
    resize(mLabel->getWidth() + 32 + mShortcutLabel->getWidth(), mLabel->getHeight() + 12);
  }
  mLabel->setPosition(8, (mHeight - mLabel->getHeight()) / 2, false);
}

ContextMenuItem::~ContextMenuItem() = default;

Menu* ContextMenuItem::getSubmenu() const { return mSubmenu ? mSubmenu->entryMenu() : nullptr; }

// The cast relies on submenus being made for ContextMenuItem entries, as createSubmenu does; a
// menu without a parent item gives null.
ContextMenuItem* ContextMenuItem::parentEntry() const { return static_cast<ContextMenuItem*>(mMenu->getParentItem()); }

void ContextMenuItem::setEnabled(bool enabled) {
  mEnabled = enabled;
  // The colour read from the label at construction is what enabling again restores.
  mLabel->setTextColor(enabled ? mTextColor : kDisabledTextColor);
}

void ContextMenuItem::setText(const std::string& text) { mLabel->setText(text); }

Menu* ContextMenuItem::createSubmenu() {
  // The old submenu is destroyed before its replacement is made, so a Menu pointer from an earlier
  // call dangles from here on.
  mSubmenu.reset();
  mSubmenuOpen = false;
  mSubmenu = mOwnerMenu->makeSubmenu(this, mText);
  // An entry that is itself in a submenu opens to its right, at x = mWidth; one in a top-level
  // menu opens below itself.
  if (mMenu->getParentItem()) {
    mSubmenu->placeAt(mWidth, 0);
  } else {
    mSubmenu->placeAt(-2, mHeight);
  }
  return mSubmenu->entryMenu();
}

void ContextMenuItem::setSize(int width, int height) {
  Object::setSize(width, height);
  if (mShortcutLabel) mShortcutLabel->setPosition(mWidth - mShortcutLabel->getWidth() - 6, 6, false);
}

void ContextMenuItem::mouseMoveEvent(MouseEvent& event) {
  Object::mouseMoveEvent(event);
  if (!mEnabled) return;
  const bool hovered = event.isInside(this);
  // Redraws are requested just when the pointer enters or leaves, not for moves within the entry.
  if (hovered == mHovered) return;
  mHovered = hovered;
  update();
}

void ContextMenuItem::mouseReleaseEvent(MouseEvent& event) {
  Object::mouseReleaseEvent(event);
  if (!mEnabled) return;
  ContextMenuItem* parent = parentEntry();
  if (event.isInside(this)) {
    event.addParticipant(this);
    event.accept();
    // With a deeper submenu open, a release here activates the entry instead of toggling its
    // submenu.
    if (!mSubmenu || mDescendantOpen) {
      activated();
      return;
    }
    mSubmenuOpen = !mSubmenuOpen;
    mSubmenu->showMenu(mSubmenuOpen);
    if (parent) parent->setDescendantOpen(mSubmenuOpen);
  } else if (mSubmenu && !mDescendantOpen) {
    // The parent's flag is cleared only by an entry whose submenu was showing; otherwise a sibling
    // with a closed submenu would clear the flag that the open one had set.
    if (mSubmenu->isMenuShown() && parent) parent->setDescendantOpen(false);
    mSubmenu->showMenu(false);
    mSubmenuOpen = false;
  }
}

void ContextMenuItem::drawBackgroundEvent() {
  Object::drawBackgroundEvent();
  sefra::scoped_attrib guard(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  fillGreyQuad(0, 0, mWidth, mHeight, mHovered ? 2 : 32);
}

}  // namespace Gui
