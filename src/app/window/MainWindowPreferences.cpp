// The main window's answers to the look model's HDR-look requests, the
// loading of look files with what follows from the loaded look's target
// colour space, and the check of a user 3D LUT.
#include <array>
#include <string>

#include "app/dialogs/ExportLutDialog.h"
#include "app/dialogs/InvalidPathDialog.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/look/HdrLookFiles.h"
#include "app/look/HelperFiles.h"
#include "app/look/LookModel.h"
#include "app/panel/LookPanel.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerLookTextures.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/LookCommands.h"
#include "app/window/MainMenu.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowDialogs.h"
#include "app/window/WindowPreferences.h"
#include "base/ErrorValue.h"
#include "gui/Application.h"
#include "gui/Settings.h"
#include "platform/ExecutablePath.h"

namespace LMR {

namespace {

const char* const kHdrLookWarning =
    "You are now working in a HDR color space.\n Keep in mind that your display might not be able \n to reproduce "
    "all colors necessary.\n";

bool isInHelperFolder(const std::string& path) {
  const std::string helpers = helperFilePath(Platform::executablePath());
  return path.compare(0, helpers.size(), helpers) == 0;
}

const char* const kChannelNames[3] = {"red", "green", "blue"};

// How long the HDR notice stays over the viewer.
constexpr double kPreferencesWarningSeconds = 5.0;

// Largest distance of black and white from the ends of the code range that
// a LUT may have and still count as standard.
constexpr int kEndTolerance = 65;

}  // namespace

// The preferences dialog and the look model are the window's and go after
// the part that answers them.
void MainWindow::connectPreferences() {
  mPreferences = std::make_unique<WindowPreferences>(
      *this, WindowPreferences::Parts{*mLookModel, *mViewer, *mLookTextures, *mViewerMessages, *mDialogs,
                                      [this] { return std::make_unique<InvalidPathDialog>(this); }});
  mPreferences->menusEnabled.connect([this](bool enabled) { setMenusEnabled(enabled); });
  mDialogs->getPreferencesDialog()->preferencesChanged.connect([this] { mPreferences->preferencesChanged(); });
  mLookModel->colorManagementChanged.connect([this](bool usable) { mPreferences->colorManagementChanged(usable); });
  mLookModel->hdrLookRequested.connect([this](bool requested) { loadHdrLook(requested); });
}

void MainWindow::preferencesChangedSlot() { mPreferences->preferencesChanged(); }

void MainWindow::showInvalidPathDialog() { mPreferences->showInvalidPathDialog(); }

InvalidPathDialog* MainWindow::getInvalidPathDialog() const {
  return mPreferences ? mPreferences->getInvalidPathDialog() : nullptr;
}

// The built-in look becomes the current look only when it may be edited;
// it loads untitled, so that saving never writes over the helper file.
void MainWindow::loadHdrLook(bool requested) {
  const bool editable = requested && !mLookLocked;
  std::string path;
  try {
    path = hdrLookFilePath(Platform::executablePath(), mLookModel->getTargetColorSpaceName());
    mLookModel->clearLookWarning();
    mLookModel->loadLookFileWithoutLut(path);
    if (editable) mMainMenu->clearLookFileName();
    mViewerMessages->hide();
    followTargetColorSpace();
  } catch (const ErrorValue&) {
    showErrorMessage("Failed open file default Lookfile '" + path + "'.");
  }
  if (editable) {
    mLookPanel->lockVideoLookButton(true);
  } else {
    mLookPanel->setEditingEnabled(false);
  }
}

void MainWindow::applyLookFile(const std::string& path) {
  try {
    mLookModel->clearLookWarning();
    mLookModel->loadLookFile(path);
    // Built-in and demo looks load untitled: a save must not replace them.
    if (isInHelperFolder(path)) {
      mMainMenu->setBuiltInLook(path);
    } else {
      mMainMenu->setLookFileName(path);
    }
    setMenusEnabled(true);
    mViewerMessages->hide();
    selectLookInLibrary(path);
    mLookCommands->takeReferenceLook();
    followTargetColorSpace();
  } catch (const ErrorValue& error) {
    reportLookFileFailure(path, error.message);
  }
}

void MainWindow::reportLookFileFailure(const std::string& path, const std::string& reason) {
  showErrorMessage("Failed open file '" + path + "'.\n" + reason);
  showLookInUseInLibrary();
}

// The other look replaces this one only once it is safe in a file; a save
// that fails or is cancelled keeps the current look.
void MainWindow::saveThenApplyLookFile(const std::string& path) {
  if (mMainMenu->saveLook()) applyLookFile(path);
}

void MainWindow::followTargetColorSpace() {
  const std::string name = mLookModel->getTargetColorSpaceName();
  const bool hdr = LookModel::isHdrColorSpace(name);
  // The export dialog is made on first use and takes the target then.
  if (mExportLutDialog) mExportLutDialog->setTargetColorSpace(name);
  mViewerToolbar->setTargetColorSpace(name);
  if (hdr) {
    if (!mLookLocked) mLookPanel->lockVideoLookButton(true);
    mViewerMessages->show(mViewer.get(), "HDR color space loaded. Display is not HDR compatible.",
                          kPreferencesWarningSeconds);
    mLookModel->appendLookWarning(kHdrLookWarning);
  }
  mViewerInfoOverlay->setHdrWarning(hdr);
  showLookInformationAlert(mLookModel->isUserLutEnabled() && mLookModel->hasBadLut());
  // The look's target decides the calibration; its result arrives in
  // colorManagementSlot before this returns.
  mLookModel->cmsCalculate(getApplication()->getSettings()->getString("ColorManagement.File", ""));
}

void MainWindow::cyclePixelPickerArea() { mPreferences->cyclePixelPickerArea(); }

// A standard LUT rises along its grey axis and reaches both ends of the
// code range within the tolerance.
void MainWindow::checkUserLutProperties() {
  const LookModel::Lut3d& lut = mLookModel->getLut3d();
  const int n = lut.m_size;
  const int maxValue = static_cast<int>(mLookModel->getLutMaxValue());
  auto grey = [&lut, n](int i) {
    const RgbTriple<int>& entry = lut.m_data[static_cast<size_t>(i) * (n * n + n + 1)];
    return std::array<int, 3>{entry.r, entry.g, entry.b};
  };
  std::string findings;
  bool bad = false;
  for (int c = 0; c < 3; ++c) {
    for (int i = 1; i < n; ++i) {
      if (grey(i)[c] < grey(i - 1)[c]) {
        findings += std::string("The ") + kChannelNames[c] + " channel is not monotone along the gray axis.\n";
        bad = true;
        break;
      }
    }
  }
  if (n > 0) {
    for (int c = 0; c < 3; ++c) {
      const int value = grey(0)[c];
      if (value <= kEndTolerance) continue;
      findings +=
          std::string("The ") + kChannelNames[c] + " value at black (0,0,0), is " + std::to_string(value) + ".\n";
      bad = true;
    }
    const std::string white = std::to_string(maxValue);
    for (int c = 0; c < 3; ++c) {
      const int value = grey(n - 1)[c];
      if (value >= maxValue - kEndTolerance) continue;
      findings += std::string("The ") + kChannelNames[c] + " value at max. white (" + white + "," + white + "," +
                  white + ") is " + std::to_string(value) + ".\n";
      bad = true;
    }
  }
  mLookModel->setBadLut(bad);
  mLookModel->appendLookWarning(findings);
  showLookInformationAlert(bad);
}

void MainWindow::checkUserLutTakenIn() {
  std::string warning = mLookModel->getLookWarning();
  const size_t earlier = mUserLutFindings.empty() ? std::string::npos : warning.rfind(mUserLutFindings);
  if (earlier != std::string::npos) {
    warning.erase(earlier, mUserLutFindings.size());
    mLookModel->clearLookWarning();
    mLookModel->appendLookWarning(warning);
  }
  checkUserLutProperties();
  mUserLutFindings = mLookModel->getLookWarning().substr(warning.size());
}

}  // namespace LMR
