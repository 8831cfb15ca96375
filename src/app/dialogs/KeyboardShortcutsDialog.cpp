/*
 * Shows a fixed table of shortcuts in titled groups, two columns to a group. The constructor makes
 * one row of labels per table entry, in table order, and setSize later walks table and rows in
 * step, so the two must stay equally long and in the same order. The layout runs from top to
 * bottom and its end decides the dialog's height. Labels and groups live as long as the dialog.
 */
#include "app/dialogs/KeyboardShortcutsDialog.h"

#include <algorithm>

#include "app/dialogs/DialogWidgets.h"
#include "gui/Button.h"
#include "gui/Group.h"
#include "gui/Label.h"

namespace LMR {

namespace {

constexpr int kGroupX = 16;
constexpr int kFirstGroupY = 64;
constexpr int kGroupGap = 22;
constexpr int kFirstRowY = 16;
constexpr int kRowGap = 10;
constexpr int kSubHeadingGap = 20;
constexpr int kColumnGap = 10;
constexpr int kOkRightMargin = 16;
constexpr int kOkGap = 22;
// Index into groupTitles(); has to follow when the titles are reordered.
constexpr int kViewingGroup = 1;

}  // namespace

// An entry's group number is a position in this list.
const std::vector<const char*>& KeyboardShortcutsDialog::groupTitles() {
  static const std::vector<const char*> titles = {"Browsers", "Viewing & Look Creation", "Import/Export"};
  return titles;
}

// Entries of one group must stand together and the groups must come in ascending order, because
// setSize goes through the table once. A null key text marks a sub-heading, such as "RGB channel
// control" above the four channel rows.
const std::vector<KeyboardShortcutsDialog::Entry>& KeyboardShortcutsDialog::entries() {
  static const std::vector<Entry> table = {
      {0, "Open folder including all subfolders", "Alt key + left mouse button double click"},
      {0, "Rescan folder", "Alt key + open/close a folder"},
      {0, "In-browser navigation", "Arrow keys"},
      {1, "Full screen mode", "Tab"},
      {1, "Show/Hide look editor", "c"},
      {1, "Show/Hide metadata", "m"},
      {1, "Show/Hide frame information", "."},
      {1, "Zoom control", "+ : zoom in | - : zoom out | 0 : zoom to fit \n 1-9: zoom level 100% - 900%\n"},
      {1, "Playback", "Space bar"},
      {1, "Single frame advance", "Arrow keys left/right"},
      {1, "Set IN/OUT points", "i and o | Shift + i sets IN to start of clip \nShift + o sets OUT to end of clip"},
      {1, "Video normalization", "Ctrl key + n"},
      {1, "Toggle between Pictra reference image and selected clip", "Ctrl key + i"},
      {1, "New Look File", "Ctrl key + shift key + n"},
      {1, "Reset Look", "Ctrl key + r"},
      {1, "Undo: the newest look and the one before", "Ctrl key + z"},
      {1, "Step backwards in the look history", "Ctrl key + shift key + z"},
      {1, "Step forwards in the look history", "Ctrl key + y"},
      {1, "Change pixel picker area", "a"},
      {1, "RGB channel control", nullptr},
      {1, "red only", "Shift + r"},
      {1, "green only", "Shift + g"},
      {1, "blue only", "Shift + b"},
      {1, "full RGB image", "Shift + f"},
      {1, "Pan Image in view area",
       "Drag image while pressing the left mouse button or \nApple Magic Mouse: use normal swipe gestures"},
      {1, "Show keyboard shortcuts", "h"},
      {2, "Open look/LUT  file", "Ctrl key + o"},
      {2, "Save look", "Ctrl key + s"},
      {2, "Save look as", "Ctrl key + shift key + s"},
      {2, "Save Look to library", "n"},
      {2, "Export CDL parameters as XML", "Ctrl key + shift key + p"},
      {2, "Export custom 3D LUT", "Ctrl key + shift key + l"},
      {2, "Export video look parameters as 3D LUT", "Ctrl key + l"},
      {2, "Take Snapshot ", "p"},
  };
  return table;
}

KeyboardShortcutsDialog::KeyboardShortcutsDialog(Gui::Object* parent) : Gui::Dialog(parent) {
  mName = "LMR Keyboard Shortcuts";
  setTitle("Keyboard Shortcuts");
  for (const char* title : groupTitles()) mGroups.emplace_back(DialogWidgets::makeGroup(this, title));
  for (const Entry& entry : entries()) {
    // The group number has to be below the number of titles, as operator[] does no check.
    Gui::Group* group = mGroups[entry.group].get();
    Row row;
    row.action.reset(DialogWidgets::makeLabel(group, entry.action, DialogWidgets::kTitleColor));
    if (entry.keys) row.keys.reset(DialogWidgets::makeLabel(group, entry.keys, DialogWidgets::kValueColor));
    mRows.push_back(std::move(row));
  }
  mOkButton.reset(DialogWidgets::makeButton(this, "OK", [this] { accept(); }));
  mOkButton->setActive(true);
  // setSize ignores its height argument, so the 500 does not decide the final height.
  resize(700, 500);
}

KeyboardShortcutsDialog::~KeyboardShortcutsDialog() {
  mOkButton.reset();
  // Labels go before the groups that are their parents, the newest first.
  while (!mRows.empty()) {
    mRows.back().keys.reset();
    mRows.back().action.reset();
    mRows.pop_back();
  }
  while (!mGroups.empty()) mGroups.pop_back();
}

void KeyboardShortcutsDialog::setVisible(bool visible) {
  if (!DialogWidgets::mayChangeVisibility(*this, visible)) return;
  Gui::Dialog::setVisible(visible);
  update();
}

void KeyboardShortcutsDialog::setSize(int width, int /*height*/) {
  const int centre = width / 2;
  const std::vector<Entry>& table = entries();
  int groupY = kFirstGroupY;
  // Not reset between groups: the next group takes up at the row where the one before stopped.
  size_t row = 0;
  for (size_t index = 0; index < mGroups.size(); ++index) {
    int y = kFirstRowY;
    int bottom = y;
    // With labels 15 high the first row is at 16 and ends at 31; a following row starts at 41, a
    // sub-heading at 51.
    for (bool first = true; row < mRows.size() && table[row].group == static_cast<int>(index); ++row) {
      Gui::Label& action = *mRows[row].action;
      Gui::Label* keys = mRows[row].keys.get();
      // A sub-heading stands further off the row above it.
      if (!first) y = bottom + (keys ? kRowGap : kSubHeadingGap);
      first = false;
      // At a width of 700 the centre is 350, so actions end at 340 and keys begin at 360.
      action.setPosition(centre - kColumnGap - action.getWidth(), y, false);
      int height = action.getHeight();
      if (keys) {
        keys->setPosition(centre + kColumnGap, y, false);
        // Key texts with line breaks can be taller than their action, and the next row has to
        // clear both.
        height = std::max(height, keys->getHeight());
      }
      bottom = y + height;
    }
    Gui::Group& group = *mGroups[index];
    group.setPosition(kGroupX, groupY, false);
    group.resize(width - 2 * kGroupX, bottom + (index == kViewingGroup ? kRowGap : kSubHeadingGap));
    groupY += group.getHeight() + kGroupGap;
  }
  const int okY = groupY;
  mOkButton->setPosition(width - kOkRightMargin - mOkButton->getWidth(), okY, false);
  // The base call comes last because the height is known only once the groups and the button are
  // placed.
  Gui::Dialog::setSize(width, okY + mOkButton->getHeight() + kOkGap);
}

}  // namespace LMR
