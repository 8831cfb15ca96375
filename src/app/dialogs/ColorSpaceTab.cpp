/*
 * Edits three stored settings: the target colour space, the profile path and whether the profile
 * is activated. loadSettings fills the controls and saveSettings writes them back; between the
 * two, changes live only in the controls. The path decides whether the activation box can be used,
 * and both loading and the locator's change signal pass it to updateProfileState. setSize computes
 * the layout from the controls' current heights, so each control is sized before its height is
 * read.
 */
#include "app/dialogs/ColorSpaceTab.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/dialogs/DialogWidgets.h"
#include "app/dialogs/PreferencesPageLayout.h"
#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "base/Folders.h"
#include "gui/Checkbox.h"
#include "gui/Dropdown.h"
#include "gui/FileLocator.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/Settings.h"

namespace LMR {

namespace {

constexpr int kDropdownWidth = 200;
constexpr int kDropdownHeight = 25;
constexpr int kCheckboxX = 133;

// The error_code overload turns a failed lookup into false instead of an exception, so an
// inaccessible candidate is simply passed over.
bool isFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

// Each control is created after the group that is its parent. The names come from LookModel, and
// their texts are what the settings store.
ColorSpaceTab::ColorSpaceTab(Gui::Object* dialog)
    : Gui::Object(dialog, -1), mColorSpaceNames(LookModel::getTargetColorSpaceNames()) {
  mName = "LMR Color Tab";
  mTargetGroup.reset(DialogWidgets::makeGroup(this, "Target Color Space for New Look"));
  mTargetLabel.reset(DialogWidgets::makeLabel(mTargetGroup.get(), "Target Color Space", DialogWidgets::kTitleColor));
  mColorSpaceDropdown = std::make_unique<Gui::Dropdown>(mTargetGroup.get(), -1);
  for (const std::string& name : mColorSpaceNames) mColorSpaceDropdown->addItem(name);
  mColorSpaceDropdown->adjustSize();
  mProfileGroup.reset(DialogWidgets::makeGroup(this, "Display Profile"));
  mActivateLabel.reset(DialogWidgets::makeLabel(mProfileGroup.get(), "Activate", DialogWidgets::kTitleColor));
  // Checking the box takes effect only with OK.
  mActivateCheckbox = std::make_unique<Gui::Checkbox>(mProfileGroup.get(), false);
  mActivateCheckbox->adjustSize();
  mWarningLabel.reset(DialogWidgets::makeLabel(mProfileGroup.get(), kProfileWarning, DialogWidgets::kTitleColor));
  mProfileLocator = std::make_unique<Gui::FileLocator>(mProfileGroup.get());
  mProfileLocator->adjustSize();
  mProfileLocator->setEnabled(true);
  mProfileLocator->setFilters({"icc", "icm"});
  mProfileLabel.reset(DialogWidgets::makeLabel(mProfileGroup.get(), "Load ICC-Profile", DialogWidgets::kTitleColor));
  // The handler captures this; the locator belongs to the page and is destroyed in its destructor.
  mProfileLocator->mPathChanged.connect(
      [this](Gui::Control&, const std::string& path) { updateProfileState(path); });
}

// Releases the controls before the group they were created in, the reverse of the order of
// construction.
ColorSpaceTab::~ColorSpaceTab() {
  mProfileLabel.reset();
  mProfileLocator.reset();
  mWarningLabel.reset();
  mActivateCheckbox.reset();
  mActivateLabel.reset();
  mProfileGroup.reset();
  mColorSpaceDropdown.reset();
  mTargetLabel.reset();
  mTargetGroup.reset();
}

std::string ColorSpaceTab::findProfileFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME is treated like an unset one. With /data in it, /data/icc is tried
  // first and the system folder after that, so the user's own profiles win.
  const std::string userData =
      dataHome && *dataHome ? std::string(dataHome) : homeDirectory() + "/.local/share";
  for (const std::string& candidate : {userData + "/icc", std::string("/usr/share/color/icc")})
    if (isFolder(candidate)) return candidate;
  return std::string();
}

void ColorSpaceTab::loadSettings(Gui::Settings& settings) {
  // Selected by text and not by index, so a change in the order of the names does not alter a
  // stored choice.
  DialogWidgets::selectEntry(*mColorSpaceDropdown, settings.getString("ColorSpace.TargetColorSpace", "Rec. 709"));
  if (settings.getBool("ColorManagement.Activated", false)) {
    mActivateCheckbox->setCheckState(Gui::Checkbox::Checked);
  } else {
    mActivateCheckbox->setCheckState(Gui::Checkbox::Unchecked);
    mActivateCheckbox->setEnabled(false);
    mActivateLabel->setEnabled(false);
  }
  // With a profile folder on the system, the locator starts there.
  const std::string folder = findProfileFolder();
  std::string path = settings.getString("ColorManagement.File", folder);
  // The default above serves a missing key; this line serves a key stored as an empty string,
  // which saveSettings writes when the locator has no path.
  if (path.empty()) path = folder;
  mProfileLocator->setPath(path, "");
  // Runs last, so the path has the final say over whether the box and its label are enabled,
  // whatever the branch above set. The direct call also makes this independent of whether setPath
  // emits the signal.
  updateProfileState(path);
}

void ColorSpaceTab::saveSettings(Gui::Settings& settings) {
  // Has to precede getPath below, so that an edit it completes is part of the saved path.
  DialogWidgets::finishEdit(*mProfileLocator);
  settings.setString("ColorSpace.TargetColorSpace", mColorSpaceDropdown->getText());
  // Any state other than Checked is saved as false.
  settings.setBool("ColorManagement.Activated", mActivateCheckbox->getCheckState() == Gui::Checkbox::Checked);
  settings.setString("ColorManagement.File", mProfileLocator->getPath());
}

void ColorSpaceTab::setTargetColorSpaceEnabled(bool enabled) { mTargetGroup->setEnabled(enabled); }

void ColorSpaceTab::updateProfileState(const std::string& path) {
  const bool usable = !path.empty();
  mWarningLabel->setText(usable ? std::string() : std::string(kProfileWarning));
  // The text has just changed, so the label's size is fitted again; otherwise it would keep the
  // extent of the previous text.
  mWarningLabel->adjustSize();
  mActivateCheckbox->setEnabled(usable);
  mActivateLabel->setEnabled(usable);
  update();
}

void ColorSpaceTab::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  mColorSpaceDropdown->setPosition(PreferencesPageLayout::kControlX, 30, false);
  mColorSpaceDropdown->resize(kDropdownWidth, kDropdownHeight);
  // Centres the label on the dropdown, give or take a pixel: heights of 25 and 15 give y = 29 + 5
  // = 34, against the dropdown's 30.
  PreferencesPageLayout::placeLabel(*mTargetLabel,
                                    29 + (mColorSpaceDropdown->getHeight() - mTargetLabel->getHeight()) / 2);
  const int targetRow = std::max(mTargetLabel->getHeight(), mColorSpaceDropdown->getHeight());
  mTargetGroup->setPosition(PreferencesPageLayout::kGroupX, PreferencesPageLayout::kFirstGroupY, false);
  mTargetGroup->resize(width - 2 * PreferencesPageLayout::kGroupX, targetRow + 50);

  PreferencesPageLayout::placeLabel(*mActivateLabel, 30);
  mActivateCheckbox->setPosition(kCheckboxX, 25, false);
  // The box starts at 133, so 145 plus its width leaves a gap of 12 before the warning.
  mWarningLabel->setPosition(mActivateCheckbox->getWidth() + 145, 30, false);
  const int activateRow = std::max(mActivateLabel->getHeight(), mActivateCheckbox->getHeight());
  PreferencesPageLayout::placeLabel(*mProfileLabel, activateRow + 45);
  mProfileLocator->setPosition(kCheckboxX, activateRow + 40, false);
  mProfileLocator->resize(PreferencesPageLayout::kControlWidth, mProfileLocator->getHeight());
  // Follows the height of the target row: a row of 25 makes the first group 75 high and puts this
  // one at y = 161.
  mProfileGroup->setPosition(PreferencesPageLayout::kGroupX, targetRow + 136, false);
  // With an activate row of 20 and a locator 25 high, the locator spans 60 to 85 and the group is
  // 130 high, which leaves 45 below it.
  mProfileGroup->resize(width - 2 * PreferencesPageLayout::kGroupX, mProfileLocator->getHeight() + activateRow + 85);
}

}  // namespace LMR
