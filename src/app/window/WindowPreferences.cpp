#include "app/window/WindowPreferences.h"

#include <filesystem>
#include <utility>

#include "app/dialogs/InvalidPathDialog.h"
#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerLookTextures.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/WindowDialogs.h"
#include "base/ErrorValue.h"
#include "base/Folders.h"
#include "gui/Application.h"
#include "gui/Object.h"
#include "gui/Settings.h"
#include "guicomponents/InfoOverlay.h"

namespace LMR {

namespace {

// Missing, a plain file and an empty text all fail.
bool isExistingFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// How long the notice of an unusable display profile stays over the viewer.
constexpr double kPreferencesNoticeSeconds = 3.0;

}  // namespace

WindowPreferences::WindowPreferences(Gui::Object& window, Parts parts) : mWindow(window), mParts(std::move(parts)) {}

WindowPreferences::~WindowPreferences() = default;

void WindowPreferences::preferencesChanged() {
  Gui::Settings* settings = mWindow.getApplication()->getSettings();
  mParts.lookModel.cmsCalculate(settings->getString("ColorManagement.File", ""));
  checkBrowserFolders();
  mParts.viewer.setPixelPickerType(settings->getString("PixelPicker.Type", "1x1"));
  mParts.viewer.update();
}

// The browsers only follow folders that exist. A folder never set (the
// first start) is the home folder, as the browsers and the preferences
// take it; a setting emptied by the user fails.
void WindowPreferences::checkBrowserFolders() {
  Gui::Settings* settings = mWindow.getApplication()->getSettings();
  const std::string home = homeDirectory();
  const std::string lookFolder = settings->getString("FileBrowser.LookDirectory", home);
  const std::string homeFolder = settings->getString("FileBrowser.HomeDirectory", home);
  if (!isExistingFolder(lookFolder) || !isExistingFolder(homeFolder)) showInvalidPathDialog();
}

void WindowPreferences::showInvalidPathDialog() {
  mInvalidPathDialog = mParts.makeInvalidPathDialog();
  mInvalidPathDialog->setTitle("Invalid Filepaths in Preferences!");
  mInvalidPathDialog->setMessage("Invalid Filepaths in Preferences \n\nPlease check  ");
  menusEnabled(false);
  mInvalidPathDialog->correctClicked.connect([this] { mParts.dialogs.showPreferences(); });
  mInvalidPathDialog->enableMenus.connect([this](bool enabled) { menusEnabled(enabled); });
  mInvalidPathDialog->centerInWindow();
}

// An unusable profile switches colour management off and forgets the
// profile, so that it stays off until the user chooses a valid one again.
void WindowPreferences::colorManagementChanged(bool usable) {
  Gui::Settings* settings = mWindow.getApplication()->getSettings();
  const bool activated = settings->getBool("ColorManagement.Activated", false);
  Viewer& viewer = mParts.viewer;
  if (usable) {
    mParts.lookTextures.uploadCalibrationLut();
    viewer.setCalibrationLutEnabled(activated);
  } else {
    throwOnError(settings->setBool("ColorManagement.Activated", false));
    throwOnError(settings->setString("ColorManagement.File", ""));
    viewer.setCalibrationLutEnabled(false);
    if (activated) {
      ViewerMessages& messages = mParts.messages;
      if (messages.getOverlayA()->isVisible()) messages.getOverlayA()->setVisible(false);
      messages.show(&viewer, "ICC-File is not valid. Colormanagement is deactivated! ", kPreferencesNoticeSeconds);
    }
  }
  mWindow.update();
}

void WindowPreferences::cyclePixelPickerArea() {
  Gui::Settings* settings = mWindow.getApplication()->getSettings();
  const std::string next = settings->getString("PixelPicker.Type", "1x1") == "1x1" ? "5x5" : "1x1";
  throwOnError(settings->setString("PixelPicker.Type", next));
  mParts.viewer.setPixelPickerType(next);
}

}  // namespace LMR
