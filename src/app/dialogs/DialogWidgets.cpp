/*
 * Creates, selects and paints the parts the dialogs have in common. The make functions allocate
 * with new and hand back a raw pointer, for the caller to delete or to hold in a smart pointer.
 * The remaining functions work on what they are given and keep no state between calls.
 */
#include "app/dialogs/DialogWidgets.h"

#include "gui/Button.h"
#include "gui/Dropdown.h"
#include "gui/DropdownList.h"
#include "gui/FileLocator.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/TreeItem.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"

namespace LMR::DialogWidgets {

Gui::Group* makeGroup(Gui::Object* parent, const std::string& title) {
  auto* group = new Gui::Group(parent, Gui::Group::Small);
  group->setTitle(title, 0, 0, 0);
  return group;
}

Gui::Label* makeLabel(Gui::Object* parent, const std::string& text, uint32_t color) {
  auto* label = new Gui::Label(parent);
  label->setText(text);
  label->setTextColor(color);
  label->adjustSize();
  return label;
}

Gui::Button* makeButton(Gui::Object* parent, const std::string& text, std::function<void()> handler) {
  auto* button = new Gui::Button(parent);
  button->setText(text);
  button->adjustSize();
  // Replaces the width adjustSize just gave but keeps its height, so this has to come after it.
  button->resize(kButtonWidth, button->getHeight());
  button->clicked.connect([handler = std::move(handler)](Gui::Control&) { handler(); });
  return button;
}

void selectEntry(Gui::Dropdown& dropdown, const std::string& value) {
  const int count = dropdown.getCount();
  for (int row = 0; row < count; ++row) {
    const Gui::TreeItem* item = dropdown.getPopup()->getItem(row);
    // The loop goes on after a match, so among entries with equal texts the last one ends up
    // current.
    if (item && item->getText() == value) dropdown.setCurrentIndex(row, true);
  }
}

void finishEdit(Gui::FileLocator& locator) {
  if (locator.isEditing()) locator.commitEdit();
}

bool mayChangeVisibility(const Gui::Object& dialog, bool visible) {
  return !visible || !dialog.getWindow()->hasGrab();
}

void drawDarkBody(int width, int height, int titleBarHeight) {
  constexpr float kBodyGrey = 33.0f / 255.0f;
  const sefra::scoped_attrib keep(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  // A 480 by 275 dialog with a 22 pixel title bar gets a body from (1, 22) to (478, 274).
  const float top = static_cast<float>(titleBarHeight);
  const float right = static_cast<float>(width - 2);
  const float bottom = static_cast<float>(height - 1);
  sefra::draw::color(kBodyGrey, kBodyGrey, kBodyGrey, 1.0f);
  sefra::draw::quadReversed(1.0f, top, right, bottom);
}

}  // namespace LMR::DialogWidgets
