/*
 * Lays out four titled groups, one setting in each, and copies their values from and to a
 * Gui::Settings store. The constructor builds the widgets without stored values, loadSettings then
 * fills them and saveSettings reads them back under the same keys, so a key changed in one has to
 * change in the other. Edits stay in the widgets until saveSettings runs. Positions are set in
 * setSize.
 */
#include "app/dialogs/FileAndLookBrowserTab.h"

#include "app/dialogs/DialogWidgets.h"
#include "app/dialogs/PreferencesPageLayout.h"
#include "app/viewer/ViewerSnapshots.h"
#include "base/ErrorValue.h"
#include "base/Folders.h"
#include "gui/Dropdown.h"
#include "gui/FileLocator.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/Settings.h"

namespace LMR {

namespace {

Gui::FileLocator* makeFolderLocator(Gui::Object* parent) {
  auto* locator = new Gui::FileLocator(parent);
  locator->setFolderMode(true);
  locator->adjustSize();
  return locator;
}

Gui::Dropdown* makeDropdown(Gui::Object* parent, const std::vector<std::string>& entries) {
  auto* dropdown = new Gui::Dropdown(parent, -1);
  for (const std::string& entry : entries) dropdown->addItem(entry);
  // The width from adjustSize is provisional: setSize later gives the common control width and
  // keeps the height found here.
  dropdown->adjustSize();
  return dropdown;
}

}  // namespace

FileAndLookBrowserTab::FileAndLookBrowserTab(Gui::Object* dialog) : Gui::Object(dialog, -1) {
  mName = "LMR Browser Tab";
  mHomeGroup.reset(DialogWidgets::makeGroup(this, "File Browser"));
  mHomeLabel.reset(DialogWidgets::makeLabel(mHomeGroup.get(), "Home Directory", DialogWidgets::kTitleColor));
  mHomeLocator.reset(makeFolderLocator(mHomeGroup.get()));
  mLookGroup.reset(DialogWidgets::makeGroup(this, "Look Library"));
  mLookLabel.reset(DialogWidgets::makeLabel(mLookGroup.get(), "Home Directory", DialogWidgets::kTitleColor));
  mLookLocator.reset(makeFolderLocator(mLookGroup.get()));
  mSnapshotGroup.reset(DialogWidgets::makeGroup(this, "Viewer Snapshots"));
  mSnapshotLabel.reset(DialogWidgets::makeLabel(mSnapshotGroup.get(), "File Type", DialogWidgets::kTitleColor));
  // The entries come from a const member with its own initialiser, which is ready before this body
  // runs.
  mSnapshotTypeDropdown.reset(makeDropdown(mSnapshotGroup.get(), mSnapshotTypes));
  mPickerGroup.reset(DialogWidgets::makeGroup(this, "Pixel Picker"));
  mPickerLabel.reset(DialogWidgets::makeLabel(mPickerGroup.get(), "Area", DialogWidgets::kTitleColor));
  mPickerAreaDropdown.reset(makeDropdown(mPickerGroup.get(), mPickerAreas));
}

// Children before their groups, in reverse order of making.
FileAndLookBrowserTab::~FileAndLookBrowserTab() {
  mPickerAreaDropdown.reset();
  mPickerLabel.reset();
  mPickerGroup.reset();
  mSnapshotTypeDropdown.reset();
  mSnapshotLabel.reset();
  mSnapshotGroup.reset();
  mLookLocator.reset();
  mLookLabel.reset();
  mLookGroup.reset();
  mHomeLocator.reset();
  mHomeLabel.reset();
  mHomeGroup.reset();
}

void FileAndLookBrowserTab::loadSettings(Gui::Settings& settings) {
  // Serves as the default for both folders when the store has no value.
  const std::string home = homeDirectory();
  mHomeLocator->setPath(settings.getString("FileBrowser.HomeDirectory", home), "");
  mLookLocator->setPath(settings.getString("FileBrowser.LookDirectory", home), "");
  // A stored text that matches no entry leaves the drop-down at its present one, so rewording an
  // entry makes values saved earlier lose their effect.
  DialogWidgets::selectEntry(*mSnapshotTypeDropdown, settings.getString(ViewerSnapshots::kTypeKey, ViewerSnapshots::kDefaultType));
  DialogWidgets::selectEntry(*mPickerAreaDropdown, settings.getString("PixelPicker.Type", "1x1"));
}

// A setter's failure leaves that key as it was; the other keys are still
// written and the caller reports whether the file could be saved.
void FileAndLookBrowserTab::saveSettings(Gui::Settings& settings) {
  // Has to come before getPath(), so that a path still being typed is part of what is saved.
  DialogWidgets::finishEdit(*mHomeLocator);
  DialogWidgets::finishEdit(*mLookLocator);
  settings.setString("FileBrowser.HomeDirectory", mHomeLocator->getPath());
  settings.setString("FileBrowser.LookDirectory", mLookLocator->getPath());
  settings.setString(ViewerSnapshots::kTypeKey, mSnapshotTypeDropdown->getText());
  settings.setString("PixelPicker.Type", mPickerAreaDropdown->getText());
}

void FileAndLookBrowserTab::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  // Typing the control as Gui::Object lets file locators and drop-downs go through the same loop.
  struct Row {
    Gui::Group* group;
    Gui::Label* label;
    Gui::Object* control;
  };
  const Row rows[] = {{mHomeGroup.get(), mHomeLabel.get(), mHomeLocator.get()},
                      {mLookGroup.get(), mLookLabel.get(), mLookLocator.get()},
                      {mSnapshotGroup.get(), mSnapshotLabel.get(), mSnapshotTypeDropdown.get()},
                      {mPickerGroup.get(), mPickerLabel.get(), mPickerAreaDropdown.get()}};
  int y = PreferencesPageLayout::kFirstGroupY;
  for (const Row& row : rows) {
    // The same positions serve every row because each control and label is a child of its own
    // group.
    row.control->setPosition(PreferencesPageLayout::kControlX, 30, false);
    row.control->resize(PreferencesPageLayout::kControlWidth, row.control->getHeight());
    // Centres the label on the control, one pixel higher: heights of 25 and 15 give y = 29 + 5 =
    // 34, and the group becomes 75 high.
    PreferencesPageLayout::placeLabel(*row.label, 29 + (row.control->getHeight() - row.label->getHeight()) / 2);
    row.group->setPosition(PreferencesPageLayout::kGroupX, y, false);
    row.group->resize(width - 2 * PreferencesPageLayout::kGroupX, row.control->getHeight() + 50);
    y += row.group->getHeight() + PreferencesPageLayout::kGroupGap;
  }
}

}  // namespace LMR
