#include "app/window/MainWindow.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <utility>

#include "app/browser/ClipBrowser.h"
#include "app/browser/FileSystem.h"
#include "app/browser/ImagePreviewThread.h"
#include "app/browser/LookFileSystem.h"
#include "app/browser/LookPreviewThread.h"
#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/ExportLutDialog.h"
#include "app/dialogs/KeyboardShortcutsDialog.h"
#include "app/dialogs/LookInformationDialog.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/look/LookHistory.h"
#include "app/look/LookModel.h"
#include "app/look/ReferenceImageDecode.h"
#include "app/panel/LookPanel.h"
#include "app/playback/PlaybackResources.h"
#include "app/playback/PlaybackThread.h"
#include "app/playback/PlayerToolbar.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerInfoOverlay.h"
#include "app/viewer/ViewerLookTextures.h"
#include "app/viewer/ViewerMessages.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipDisplay.h"
#include "app/window/ClipLooks.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/LookLibrary.h"
#include "app/window/MainMenu.h"
#include "app/window/MetaDataPanelControl.h"
#include "app/window/WindowDialogs.h"
#include "app/window/WindowHeader.h"
#include "app/window/WindowLayout.h"
#include "app/window/WindowPreferences.h"
#include "base/DebugLogStream.h"
#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "gui/Application.h"
#include "gui/GuiMessageBox.h"
#include "gui/KovaResource.h"
#include "gui/MenuItem.h"
#include "gui/Settings.h"
#include "gui/Splitter.h"
#include "guicomponents/InfoOverlay.h"
#include "sefra/Texture.h"

namespace LMR {

MainWindow::MainWindow(Gui::Application* application)
    : WithKovaResources(application), mThreadPool(std::make_unique<ThreadPool>("ThreadPool", 0)) {
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  mDialogs = std::make_unique<WindowDialogs>(*this);
  mClipState = std::make_unique<ClipState>();
  mPlayback = std::make_unique<PlaybackResources>(getGpu(), mThreadPool.get());
}

// The playback worker goes before the viewer it asks and the images it
// renders into, the viewer before the pool its frames return to.
MainWindow::~MainWindow() {
  mDialogs->destroy();
  mExportLutDialog.reset();
  mPlayback->stopThread();
  // Nothing posts to the metadata worker any more; it goes before the panel
  // its rows are for.
  if (mMetaData) mMetaData->stopThread();
  // Work posted for the window is dropped from here on. Only now: the
  // playback worker copies the token while it runs.
  mAlive.reset();
  // The library's tiles withdraw their requests from the look preview thread.
  mLookLibrary.reset();
  mLookPreviewThread.reset();
  destroyClipBrowser();
  mClipDisplay.reset();
  mClipState.reset();
  mLookHistory.reset();
  mLookModel.reset();
  mLookCommands.reset();
  mPreferences.reset();
  mMessageBox.reset();
  mMetaData.reset();
  mLookPanel.reset();
  mMainMenu.reset();
  mViewerMessages.reset();
  mViewerInfoOverlay.reset();
  mPlayerToolbar.reset();
  mViewer.reset();
  mViewerToolbar.reset();
  mPlayback.reset();
  mLayout.reset();
  mSplitter.reset();
  mWindowHeader.reset();
  mThreadPool.reset();
}

void MainWindow::initGui() {
  Gui::WindowWindows::initGui();
  setTitleText("", false);
  mMainMenu = std::make_unique<MainMenu>(this, getApplication()->getSettings());
  mMainMenu->createMenus();
  mWindowHeader = std::make_unique<WindowHeader>(this);
  // The splitter is the window's own child and goes before it.
  mSplitter = std::make_unique<Gui::Splitter>(this, 1);
  createClipBrowser();
  createLookLibrary();
  // Before the player toolbar, which is drawn after it: the position of the
  // frame the viewer takes is drawn with the frame's picture.
  mViewer = std::make_unique<Viewer>(
      this, *mPlayback, getThreadPool(), [this] { return takeReferenceDecode(); }, !mReferenceImageHeldBack);
  mPlayback->startThread([viewer = mViewer.get()] { return viewer->isPictraShown(); });
  // Before the toolbars, whose display modes show and hide the look.
  mLookModel = std::make_unique<LookModel>(mThreadPool.get());
  createToolbars();
  mLookPreviewThread = std::make_unique<LookPreviewThread>(this);
  mLookPreviewThread->start();
  if (LookFileSystem* library = getLookFileSystem()) library->setPreviewThread(mLookPreviewThread.get());
  mViewerInfoOverlay = std::make_unique<ViewerInfoOverlay>(this);
  mViewerInfoOverlay->setFrameInformation("Pictra", "", "");
  mViewerInfoOverlay->setVisible(true);
  // The panel holds a reference to the model: the model goes after it.
  mLookPanel = std::make_unique<LookPanel>(this, *mLookModel);
  mLookPanel->setVisible(false);
  mLookPanel->messageBoxRequested.connect([this](const std::string& text) { showErrorMessage(text); });
  mViewerToolbar->lookEditingChanged.connect([this](bool enabled) { mLookPanel->setEditingEnabled(enabled); });
  mLookTextures = std::make_unique<ViewerLookTextures>(getGpu(), *mLookModel, *mViewer);
  createMetaDataPanel();
  mLayout = std::make_unique<WindowLayout>(
      *this, WindowLayout::Parts{*mSplitter, *mMainMenu, *mWindowHeader, *getFileSystem(), *mLookLibrary,
                                 *mViewerToolbar, *mViewer, *mPlayerToolbar, *mViewerInfoOverlay, *mLookPanel,
                                 *mMetaData->getPanel(), *mDialogs});
  mLayout->placeViewerInfoOverlay();
  createMessageOverlays();
  restoreGeometry();
  connectLookModel();
  // The look as started is the reference the changes are marked against,
  // and the history's first snapshot.
  mLookHistory = std::make_unique<LookHistory>(*mLookModel, DebugLogStream::forThisThread());
  mLookHistory->bindLookFile([this] { return mMainMenu->getLookFileRef(); },
                             [this](const LookFileRef& file) {
                               mMainMenu->restoreLookFileRef(file);
                               showLookInUseInLibrary();
                             });
  createLookCommands();
  connectClipState();
  connectClipLooks();
  mLookTextures->uploadCdlLuts();
  mLookTextures->uploadCdlMatrix();
  mLookTextures->uploadLut3d();
  mLookTextures->uploadNormalization();
  mViewer->setPreLutsEnabled(true);
  mViewer->setLookLutEnabled(true);
  connectLookCommands();
  connectMainMenu();
  connectMenuActions();
  // The look the program starts with is in the target of the new look that
  // follows, so that a step back to it keeps that target; nothing of it is
  // unsaved.
  mLookModel->setTargetColorSpace(
      getApplication()->getSettings()->getString("ColorSpace.TargetColorSpace", "Rec. 709"));
  mLookModel->setModified(false);
  mLookCommands->takeReferenceLook();
  mLookCommands->clearReferenceLutName();
  mLookPanel->editFinished.connect([this](const std::string& text) { lookEditFinished(text); });
  mDialogs->create(mLookModel.get());
  connectDialogMenus();
  connectPreferences();
  connectViewerToolbar();
  connectMetaDataPanel();
  mViewerToolbar->updateZoomWarning();
  mPlayerToolbar->setControlsVisible(false);
  mLookCommands->resetAllSlot();
  // Last, so that the new look does not give back the menus the dialog
  // keeps off until it is answered.
  mPreferences->checkBrowserFolders();
}

void MainWindow::setReferenceDecode(std::unique_ptr<ReferenceImageDecode> decode) {
  mReferenceDecode = std::move(decode);
}

std::unique_ptr<ReferenceImageDecode> MainWindow::takeReferenceDecode() { return std::move(mReferenceDecode); }

void MainWindow::lookEditFinished(const std::string&) { mLookHistory->append(); }

// The window owns the model and goes after it, so the connections cannot
// outlive the window.
void MainWindow::connectLookModel() {
  mLookModel->cdlLutsChanged.connect([this] { mLookTextures->uploadCdlLuts(); });
  mLookModel->cdlMatrixChanged.connect([this] { mLookTextures->uploadCdlMatrix(); });
  mLookModel->lut3dChanged.connect([this] { mLookTextures->uploadLut3d(); });
  mLookModel->normalizationChanged.connect([this] { mLookTextures->uploadNormalization(); });
  mLookModel->modifiedChanged.connect([this] { updateLookTitle(); });
  mLookModel->messageBoxRequested.connect([this](const std::string& text) { showErrorMessage(text); });
  mLookModel->overlayMessageRequested.connect([this](const std::string& text) { showLookWarning(text); });
  mLookModel->userLutTakenIn.connect([this] { checkUserLutTakenIn(); });
}

// The look information names the file without its folder.
void MainWindow::updateLookTitle() {
  const std::string name = mMainMenu->getLookFileName();
  setTitleText(name, mLookModel->isModified());
  LookInformationDialog* information = mDialogs->getLookInformationDialog();
  if (!information) return;
  const std::size_t slash = name.find_last_of("\\/");
  information->setLookFileName(slash == std::string::npos ? name : name.substr(slash + 1));
}

// Position and size of the last run; where none is stored, those the base
// gave (the screen's corner, 85 % of its size).
// The minimum size applies to a stored size below it.
void MainWindow::restoreGeometry() {
  Gui::Settings* settings = getApplication()->getSettings();
  const int y = settings->getInt("MainWindow.y", getY(false));
  const int x = settings->getInt("MainWindow.x", getX(false));
  setPosition(x, y, true);
  const int height = settings->getInt("MainWindow.height", getHeight());
  const int width = settings->getInt("MainWindow.width", getWidth());
  resize(std::max(width, kMinimumWidth), std::max(height, kMinimumHeight));
}

namespace {

bool namesLookFile(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "kvl";
}

}  // namespace

bool MainWindow::namesClip(const std::vector<std::string>& arguments) {
  return !arguments.empty() && !namesLookFile(arguments.front()) &&
         Clips::ClipReaderRegistry::handles(arguments.front());
}

void MainWindow::openCommandLineFile(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  const std::string& path = arguments.front();
  // As the look commands open one: a damaged file gets its message in the
  // window, a good one becomes the look a save writes back.
  if (namesLookFile(path)) {
    if (mClipState->isClipLookEditable()) {
      mLookCommands->openLookFile(path);
    } else {
      mClipDisplay->showClipLookLocked();
    }
    return;
  }
  // Opened as a pick in the clip browser would be, bar the menus: a dialog
  // of the start (invalid folders in the preferences) may hold them off.
  if (Clips::ClipReaderRegistry::handles(path)) {
    mClipDisplay->openPickedClip(path, path.substr(path.find_last_of('/') + 1));
    selectShownClip();
    return;
  }
  throw ErrorValue("File is not readable!");
}

void MainWindow::setTitleText(const std::string& lookName, bool modified) {
  std::string title = getApplication()->getName() + " " + kApplicationVersion;
  if (!lookName.empty()) title += " - " + lookName;
  if (modified) title += "*";
  setTitle(title);
}

}  // namespace LMR
