/*
 * Turns pointer and key events into highlights, submenu changes and the activated signal. Clicks
 * on plain entries go through choose, clicks on entries with a submenu through toggleSubmenu,
 * while drop-down entries also open theirs on hover. mSubmenuOpen describes the entry's own
 * submenu, mDescendantOpen one opened by a click further down. Slots of activated may delete the
 * entry, so the signal comes last on each path.
 */
#include "gui/MenuItemLinux.h"

#include "gui/GreyQuad.h"
#include "gui/KeyEvent.h"
#include "gui/Label.h"
#include "gui/Menu.h"
#include "gui/MenuLinuxBase.h"
#include "gui/MouseEvent.h"
#include "sefra/ScopedAttrib.h"

namespace Gui {

namespace {

// Key codes of typed letters follow Shift (Ctrl+Shift+N arrives as 'N'), the
// shortcuts are written in lower case: letters match in either case.
bool sameKey(std::uint8_t code, char shortcut) {
  const auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  // The cast keeps characters above 127 positive, like the key code, where char is signed.
  return lower(code) == lower(static_cast<unsigned char>(shortcut));
}

}  // namespace

MenuItemLinux::MenuItemLinux(MenuLinuxBase* menu, const std::string& text, const std::string& shortcut, int modifiers)
    : MenuItem(menu->entryMenu(), text),
      Object(menu->entryParent(), -1),
      mLabel(std::make_unique<Label>(this)),
      mOwnerMenu(menu),
      mModifiers(modifiers),
      mShortcut(shortcut) {
  mName = "Menu Item";
  mLabel->setText(text);
  mLabel->adjustSize();
  const int textWidth = mLabel->getWidth();
  const int textHeight = mLabel->getHeight();
  if (!isInDropDown()) {
    // Five pixels remain on each side of the text.
    resize(textWidth + 10, textHeight + 12);
    mLabel->setPosition(5, 2, false);
  } else {
    if (shortcut.empty()) {
      resize(textWidth + 30, textHeight + 12);
    } else {
      mShortcutLabel = std::make_unique<Label>(this);
      mShortcutLabel->setText(shortcutText(shortcut, modifiers));
      mShortcutLabel->adjustSize();
      mShortcutLabel->setAlignment(Label::Right, Label::Centre);
      // Text 60 and shortcut 40 wide give 130; at that width setSize puts the shortcut at 130 - 40
      // - 5 = 85, clear of the text that ends at 68.
      resize(textWidth + 30 + mShortcutLabel->getWidth(), textHeight + 12);
    }
    mLabel->setPosition(8, 6, false);
  }
  // Remembered so that the colour can return after a highlight or a disabled spell.
  mTextColor = mLabel->getTextColor();
}

MenuItemLinux::~MenuItemLinux() = default;

bool MenuItemLinux::isInDropDown() const { return mMenu->getParentItem() != nullptr; }

MenuItemLinux* MenuItemLinux::parentEntry() const { return static_cast<MenuItemLinux*>(mMenu->getParentItem()); }

void MenuItemLinux::setEnabled(bool enabled) {
  mEnabled = enabled;
  mLabel->setTextColor(enabled ? mTextColor : kDisabledTextColor);
}

void MenuItemLinux::setText(const std::string& text) { mLabel->setText(text); }

Menu* MenuItemLinux::createSubmenu() {
  // The old submenu goes before its successor is made, and the open flag with it, since the new
  // one has not been shown.
  mSubmenu.reset();
  mSubmenuOpen = false;
  mSubmenu = mOwnerMenu->makeSubmenu(this, mText);
  if (isInDropDown()) {
    // A cascade starts at the entry's right edge, so setSize moves it whenever the width changes.
    mSubmenu->placeAt(mWidth, 0);
  } else {
    mSubmenu->placeAt(-2, mHeight - 4);
  }
  return mSubmenu->entryMenu();
}

void MenuItemLinux::setSize(int width, int height) {
  Object::setSize(width, height);
  if (!isInDropDown()) return;
  if (mSubmenu) mSubmenu->placeAt(mWidth, 0);
  if (mShortcutLabel) {
    mShortcutLabel->setPosition(mWidth - mShortcutLabel->getWidth() - 5,
                                (mHeight - mShortcutLabel->getHeight()) / 2, false);
  }
}

void MenuItemLinux::mouseMoveEvent(MouseEvent& event) {
  Object::mouseMoveEvent(event);
  // Entries on the bar ignore hovering, and a disabled entry keeps its disabled colour.
  if (!isInDropDown() || !mVisible || !mEnabled) return;
  if (event.isInside(this)) {
    if (!mHighlighted) {
      mHighlighted = true;
      mLabel->setTextColor(kHighlightTextColor);
    }
    // The flag keeps showMenu from being called again on every move inside the entry.
    if (mSubmenu && !mSubmenuOpen) {
      mSubmenuOpen = true;
      mSubmenu->showMenu(true);
    }
  } else {
    if (mHighlighted) {
      mHighlighted = false;
      mLabel->setTextColor(mTextColor);
    }
    // The submenu counts as open until closeIfOutside reports that it closed.
    if (mSubmenuOpen && mSubmenu->closeIfOutside(event)) mSubmenuOpen = false;
  }
  update();
}

void MenuItemLinux::mousePressEvent(MouseEvent& event) {
  Object::mousePressEvent(event);
  const bool inside = event.isInside(this);
  if (!mEnabled) {
    // A disabled entry still takes the press, without choosing anything.
    if (inside) event.accept();
    return;
  }
  if (inside) {
    event.addParticipant(this);
    // With a submenu further down opened by a click, a press here closes the menus through choose
    // instead of toggling. The return matters, because the entry may be gone afterwards.
    if (!mSubmenu || mDescendantOpen) {
      choose();
      return;
    }
    toggleSubmenu();
  } else if (mSubmenu && !mDescendantOpen) {
    if (mSubmenu->isMenuShown()) {
      if (mSubmenu->closeIfOutside(event)) mSubmenuOpen = false;
      if (MenuItemLinux* parent = parentEntry()) parent->setDescendantOpen(false);
    }
    mHighlighted = false;
  }
  if (!mHighlighted) mLabel->setTextColor(mTextColor);
}

void MenuItemLinux::toggleSubmenu() {
  if (mSubmenuOpen) {
    closeSubmenu();
  } else {
    openSubmenu();
  }
  // Only the entries above are marked, not this one, so a second click here toggles again instead
  // of choosing.
  if (MenuItemLinux* parent = parentEntry()) parent->setDescendantOpen(mSubmenuOpen);
}

void MenuItemLinux::setHighlighted(bool highlighted) {
  mHighlighted = highlighted;
  // The flag is stored even when disabled, but neither the colour nor the fill shows it.
  if (!mEnabled) return;
  mLabel->setTextColor(highlighted ? kHighlightTextColor : mTextColor);
}

void MenuItemLinux::openSubmenu() {
  if (!mSubmenu) return;
  mSubmenuOpen = true;
  mSubmenu->showMenu(true);
}

void MenuItemLinux::closeSubmenu() {
  if (mSubmenu) {
    // The entries inside are closed before the submenu that holds them is hidden.
    mSubmenu->closeEntries();
    mSubmenu->showMenu(false);
  }
  mSubmenuOpen = false;
  mDescendantOpen = false;
}

// The slots may change or delete the menu, and a slot that runs a chooser or
// a dialog draws frames of its own: the menus are closed and the entry
// settled before the signal, and nothing is touched after it.
void MenuItemLinux::choose() {
  if (!isInDropDown()) mOwnerMenu->showMenu(false);
  setHighlighted(false);
  mOwnerMenu->closeAllDropDowns();
  activated();
}

void MenuItemLinux::keyPressEvent(KeyEvent& event) {
  // Hidden children too: a closed drop-down's entries still test their
  // shortcuts.
  for (auto child = mChildren.rbegin(); child != mChildren.rend() && !event.isAccepted(); ++child) {
    (*child)->keyPressEvent(event);
  }
  if (event.isAccepted() || !matchesShortcut(event)) return;
  // Accepted before the signal, and the loop above stops at an accepted event, so one key press
  // does not go on to fire a second entry.
  event.accept();
  // A shortcut chooses the entry as a click would: open menus close first.
  mOwnerMenu->closeAllDropDowns();
  activated();
}

bool MenuItemLinux::matchesShortcut(const KeyEvent& event) const {
  const KeyRecord key = event.getKey();
  // The modifiers must be equal, not just included: Ctrl+Shift+N does not fire an entry that asks
  // for Ctrl alone.
  return mEnabled && !mShortcut.empty() && !key.special && sameKey(key.code, mShortcut[0]) &&
         event.getModifiers() == mModifiers;
}

void MenuItemLinux::drawEvent() {
  // A highlighted entry on the bar shows only its text colour, without this fill.
  if (!isInDropDown() || !mHighlighted || !mEnabled) return;
  sefra::scoped_attrib guard(sefra::kAttribCurrent);
  fillGreyQuad(0, 0, mWidth, mHeight, 8);
}

}  // namespace Gui
