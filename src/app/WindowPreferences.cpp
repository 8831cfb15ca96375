#include "app/WindowPreferences.h"

#include <filesystem>

#include "app/InvalidPathDialog.h"
#include "app/LookModel.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "app/Viewer.h"
#include "app/ViewerLookTextures.h"
#include "app/ViewerMessages.h"
#include "app/WindowDialogs.h"
#include "base/ErrorValue.h"
#include "base/Folders.h"
#include "gui/Application.h"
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

WindowPreferences::WindowPreferences(MainWindow& window) : mWindow(window) {}

WindowPreferences::~WindowPreferences() = default;

void WindowPreferences::connect() {
  mWindow.getDialogs()->getPreferencesDialog()->preferencesChanged.connect([this] { preferencesChanged(); });
  mWindow.getLookModel()->colorManagementChanged.connect([this](bool usable) { colorManagementChanged(usable); });
}

void WindowPreferences::preferencesChanged() {
  Gui::Settings* settings = mWindow.getApplication()->getSettings();
  mWindow.getLookModel()->cmsCalculate(settings->getString("ColorManagement.File", ""));
  checkBrowserFolders();
  mWindow.getViewer()->setPixelPickerType(settings->getString("PixelPicker.Type", "1x1"));
  mWindow.getViewer()->update();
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
  mInvalidPathDialog = std::make_unique<InvalidPathDialog>(&mWindow);
  mInvalidPathDialog->setTitle("Invalid Filepaths in Preferences!");
  mInvalidPathDialog->setMessage("Invalid Filepaths in Preferences \n\nPlease check  ");
  mWindow.setMenusEnabled(false);
  mInvalidPathDialog->correctClicked.connect([this] { mWindow.getDialogs()->showPreferences(); });
  mInvalidPathDialog->enableMenus.connect([this](bool enabled) { mWindow.setMenusEnabled(enabled); });
  mInvalidPathDialog->centerInWindow();
}

// An unusable profile switches colour management off and forgets the
// profile, so that it stays off until the user chooses a valid one again.
void WindowPreferences::colorManagementChanged(bool usable) {
  Gui::Settings* settings = mWindow.getApplication()->getSettings();
  const bool activated = settings->getBool("ColorManagement.Activated", false);
  Viewer* viewer = mWindow.getViewer();
  if (usable) {
    mWindow.getLookTextures()->uploadCalibrationLut();
    viewer->setCalibrationLutEnabled(activated);
  } else {
    throwOnError(settings->setBool("ColorManagement.Activated", false));
    throwOnError(settings->setString("ColorManagement.File", ""));
    viewer->setCalibrationLutEnabled(false);
    if (activated) {
      if (mWindow.getViewerMessages()->getOverlayA()->isVisible())
        mWindow.getViewerMessages()->getOverlayA()->setVisible(false);
      mWindow.getViewerMessages()->show(viewer, "ICC-File is not valid. Colormanagement is deactivated! ",
                                        kPreferencesNoticeSeconds);
    }
  }
  mWindow.update();
}

void WindowPreferences::cyclePixelPickerArea() {
  Gui::Settings* settings = mWindow.getApplication()->getSettings();
  const std::string next = settings->getString("PixelPicker.Type", "1x1") == "1x1" ? "5x5" : "1x1";
  throwOnError(settings->setString("PixelPicker.Type", next));
  mWindow.getViewer()->setPixelPickerType(next);
}

}  // namespace LMR
