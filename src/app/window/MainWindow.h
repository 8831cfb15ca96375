#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/ApplicationVersion.h"
#include "app/window/LookWindowServices.h"
#include "gui/WindowWindows.h"
#include "gui/WithKovaResources.h"

class ThreadPool;

namespace Gui {
class GuiMessageBox;
class Splitter;
}  // namespace Gui

namespace GuiComponents {
class FileSystemItem;
class QBaker;
class TextureImage;
}  // namespace GuiComponents

namespace Kova {
template <class T>
class ResourcePool;
}

namespace LMR {

class ClipBrowser;
class ClipDisplay;
class ClipLooks;
class ClipState;
class ExportLutDialog;
class FileSystem;
class InvalidPathDialog;
class LookCommands;
class LookLibrary;
class ReferenceImageDecode;
class LookHistory;
class LookFileSystem;
class LookModel;
class MainMenu;
class MetaDataPanel;
class MetaDataPanelControl;
class MetaDataThread;
class LookPanel;
class LookPreviewThread;
class PlaybackResources;
class PlaybackThread;
class PlayerToolbar;
class Viewer;
class ViewerInfoOverlay;
class ViewerLookTextures;
class ViewerMessages;
class ViewerToolbar;
class WindowDialogs;
class WindowHeader;
class WindowLayout;
class WindowPreferences;

// The program's one top-level window and the owner of what the user works
// with; its base answers the skin getters from the built-in resource table.
// The constructor prepares the shared resources (thread pool, the one-stage
// frame queue from playback to viewer and the pool of four texture images
// the frames are rendered into); initGui builds the
// viewer and the playback thread on them, restores the window geometry and
// lays the window out. Everything here runs on the GUI thread.
class MainWindow : public Gui::WithKovaResources<Gui::WindowWindows>, public LookWindowServices {
 public:
  // Throws ErrorValue when the window cannot be made.
  explicit MainWindow(Gui::Application* application);
  ~MainWindow() override;

  void initGui() override;
  // Opens the first argument by the lower-cased text after its last '.':
  // "kvl" as a look, "mov", "mxf" and "dpx" as a clip; anything else throws
  // "File is not readable!". No argument opens nothing.
  virtual void openCommandLineFile(const std::vector<std::string>& arguments);
  // Whether openCommandLineFile opens the first argument as a clip.
  static bool namesClip(const std::vector<std::string>& arguments);
  // "Lumora <version>", then " - <look name>" and "*" when modified.
  virtual void setTitleText(const std::string& lookName, bool modified);

  // The layout of the current full-screen mode for a client area of that size.
  void setSize(int width, int height) override;
  // Input events: an ErrorValue thrown by what an event sets off (a look
  // edit, an upload) is shown in the window's message box, so the program
  // and the unsaved look survive it.
  void keyPressEvent(Gui::KeyEvent& event) override;
  void mousePressEvent(Gui::MouseEvent& event) override;
  void mouseMoveEvent(Gui::MouseEvent& event) override;
  void mouseReleaseEvent(Gui::MouseEvent& event) override;
  void mouseWheelEvent(Gui::MouseEvent& event) override;
  // A one-button box titled with the application name; it replaces (and
  // deletes) the previous one.
  void showErrorMessage(const std::string& text) override;
  Gui::GuiMessageBox* getMessageBox() const { return mMessageBox.get(); }
  void drawEvent() override;
  // The viewer and the player toolbar change with every frame played.
  bool isLivePart(const Gui::Object* child) const override;
  // With unsaved look changes not yet answered for, asks what becomes of
  // them and keeps the window open; otherwise stores the window geometry in
  // the settings and writes the settings file.
  bool canClose() override;
  // Answers of the close question: Don't Save closes; Cancel keeps the look,
  // marked modified exactly when it differs from the one saved or loaded.
  void confirmClose();
  void cancelDiscard();
  // Told whenever a question about unsaved changes is declined, and so
  // whenever the close question leaves the window open.
  void setCloseDeclinedHandler(std::function<void()> handler) { mCloseDeclined = std::move(handler); }

  // 0 normal layout, 1 viewer with its toolbars, 2 viewer only; cycles on.
  void toggleFullScreen();
  void toggleFrameInformation();
  // Shows or hides the look panel over the bottom of the viewer.
  void toggleLookEditor();
  // On the first start (no settings saved yet) the look editor is hidden
  // like on every start; a message over the viewer says how to show it.
  void showLookEditorHintOnFirstStart();
  static constexpr const char* kLookEditorHint =
      "To grade, show the look editor: press c, click the brush button above the picture or choose View > Show Look "
      "Editor.";
  // Returns the new state of the viewer's video normalisation.
  bool toggleVideoNormalization();
  bool isFullScreen() const;
  int getFullScreenMode() const;
  // The look's derived data into the viewer; made by initGui.
  ViewerLookTextures* getLookTextures() const { return mLookTextures.get(); }
  // The window title with the look's unsaved-changes mark.
  void updateLookTitle();

  // The 3D LUT export dialog: made once, hidden at (10, 10), kept for the
  // process; its writers' package lives under resourcesFolder.
  void createExportLutDialog(const std::string& resourcesFolder);

  PlaybackThread* getPlaybackThread() const;
  // The frame queue, the pool and the playback thread the viewer shows.
  PlaybackResources& getPlaybackResources() const { return *mPlayback; }
  Viewer* getViewer() const { return mViewer.get(); }
  WindowHeader* getWindowHeader() const { return mWindowHeader.get(); }
  ViewerToolbar* getViewerToolbar() const { return mViewerToolbar.get(); }
  PlayerToolbar* getPlayerToolbar() const { return mPlayerToolbar.get(); }
  FileSystem* getFileSystem() const;
  // The clip browser's pick: its folder, "/" and its text become the current
  // clip, which the playback thread opens; a clip that cannot be opened is
  // told why, and the browser's selection goes back to the current clip.
  void openClipFromBrowser(GuiComponents::FileSystemItem* item);
  // The clip browser's selection is the row of the current clip, or none
  // when the browser does not list it.
  void selectShownClip();
  // True lists DPX frames as sequences, false one file a row.
  void setShowImageSequences(bool sequences);
  GuiComponents::QBaker* getFramePipeline() const;
  Kova::ResourcePool<GuiComponents::TextureImage>* getTexturePool() const;
  ThreadPool* getThreadPool() const { return mThreadPool.get(); }
  // A decode of the reference still started before the window, for the
  // viewer initGui makes; the viewer takes it (once) or decodes anew.
  void setReferenceDecode(std::unique_ptr<ReferenceImageDecode> decode);
  std::unique_ptr<ReferenceImageDecode> takeReferenceDecode();
  // Before initGui: the viewer starts empty instead of with the reference
  // still, for a clip that takes it at once. Should that clip fail, the
  // still is shown then.
  void holdBackReferenceImage() { mReferenceImageHeldBack = true; }
  LookModel* getLookModel() const { return mLookModel.get(); }
  LookPanel* getLookPanel() const { return mLookPanel.get(); }
  LookHistory* getLookHistory() const { return mLookHistory.get(); }
  LookFileSystem* getLookFileSystem() const;
  // Off while the clip's look may not be edited; nothing without a library.
  void setLookLibraryEnabled(bool enabled);
  MetaDataPanel* getMetaDataPanel() const;
  MetaDataThread* getMetaDataThread() const;
  // Shows the metadata panel over the bottom of the viewer (hiding the look
  // panel) or hides it; without metadata, or over the reference image, says
  // there is none.
  void toggleMetaDataPanel();
  // Nothing before initGui made the panel.
  void hideMetaDataPanel();
  // After a save or a new preview source: the library lists its folder anew
  // and renders every tile again.
  void refreshLookLibrary();
  void rescanLookLibrary();
  // The loaded look file's row in the library; nothing for an empty path.
  void selectLookInLibrary(const std::string& path);
  // A finished edit of the look panel appends the look to the history.
  void lookEditFinished(const std::string& text);
  ViewerInfoOverlay* getViewerInfoOverlay() const { return mViewerInfoOverlay.get(); }
  Gui::Splitter* getSplitter() const;
  // The clip on show, as the playback thread's reports left it.
  ClipState* getClipState() const { return mClipState.get(); }
  // What the clip on show does to the window; made by initGui.
  ClipDisplay* getClipDisplay() const { return mClipDisplay.get(); }
  // The texts over the viewer for some seconds; made by initGui.
  ViewerMessages* getViewerMessages() const { return mViewerMessages.get(); }
  void showPlaybackMessage(const std::string& text);
  void showLookWarning(const std::string& text);
  void showHeldBackReferenceImage();

  // The dialogs that stay for the window's life: made hidden by initGui,
  // shown on request and centred in the window each time.
  WindowDialogs* getDialogs() const { return mDialogs.get(); }

  // The look and file commands of the menu and the look library, and the
  // clips' own looks.
  LookCommands* getLookCommands() const { return mLookCommands.get(); }
  ClipLooks* getClipLooks() const { return mClipLooks.get(); }
  // Flips the viewer's reference-image flag and returns the new state.
  bool togglePictra();
  void showPictra(bool show);
  void hidePictra();
  void setDemoLookSelected(bool demo);
  void setLookLocked(bool locked) { mLookLocked = locked; }
  bool isLookLocked() const override { return mLookLocked; }
  // The whole menu bar; a locked look keeps Open, Reset Look and Save Look
  // disabled.
  void setMenusEnabled(bool enabled);
  void setLookMenusEnabled(bool enabled);
  void lookFileNameChanged(const std::string& name);
  std::string getLookFileName() const;
  // The look file's name without its folder.
  std::string getSnapshotBaseName() const;
  MainMenu* getMainMenu() const { return mMainMenu.get(); }
  // Centred and shown for the look's current target colour space; made on
  // first use beside the program's resources.
  void showExportLut();
  ExportLutDialog* getExportLutDialog() const { return mExportLutDialog.get(); }
  // A one-button box titled title that replaces the current one.
  Gui::GuiMessageBox& showMessage(const std::string& title, const std::string& text, bool warningIcon);
  // A question box that replaces the current one.
  Gui::GuiMessageBox& askQuestion(const std::string& text) override;
  std::unique_ptr<DiscardChangesDialog> makeDiscardChangesDialog() override;
  // Runs the function from the message loop, unless the window is gone by
  // then.
  void postWhileAlive(std::function<void()> function) override;
  // The same for work that draws nothing unless it asks for a frame.
  void postQuietWhileAlive(std::function<void()> function);

  // Preferences, colour management and look loading. The slots answer the
  // preferences dialog and the look model; failures of a look load are
  // shown in the message box.
  void preferencesChangedSlot();
  void showInvalidPathDialog();
  InvalidPathDialog* getInvalidPathDialog() const;
  void loadHdrLook(bool requested);
  void applyLookFile(const std::string& path);
  // The message of a look file that did not load; the library shows the
  // look still in use.
  void reportLookFileFailure(const std::string& path, const std::string& reason);
  void saveThenApplyLookFile(const std::string& path);
  // What a loaded look's target colour space brings with it.
  void followTargetColorSpace();
  void cyclePixelPickerArea();

  // Sets the bad-LUT flag and appends the findings to the look warning.
  void checkUserLutProperties();
  // The check of every user LUT taken in; its findings replace those of
  // the LUT taken in before.
  void checkUserLutTakenIn();

  // The least client size the window takes.
  static constexpr int kMinimumWidth = 1350;
  static constexpr int kMinimumHeight = 700;
  static constexpr const char* kApplicationVersion = LMR::kApplicationVersion;

 private:
  void createToolbars();
  void prepareDragMemory();
  // The clip browser with its preview worker, which outlives the browser's
  // rows.
  void createClipBrowser();
  void destroyClipBrowser();
  void connectViewerToolbar();
  // The look information dialog warns of a zoom at which the look's
  // preview is not exact; its button in the toolbar turns blue.
  void zoomWarningSlot(bool show, int percent);
  void showLookInformationAlert(bool badLut);
  void createLookLibrary();
  // The look library's folder: the preference, else the home folder.
  std::string getLookLibraryFolder() const;
  void restoreGeometry();
  void askBeforeClosing();
  void showLookInUseInLibrary();
  // Hands a key to the menu bar while a full-screen mode hides it; true when
  // a shortcut took it.
  bool passToHiddenMenu(Gui::KeyEvent& event);
  template <class Handler>
  void showingErrors(Handler handler);
  void connectLookModel();
  void connectMainMenu();
  // The look parts, made once what they work on is, and what the window
  // answers them.
  void createLookCommands();
  void connectLookCommands();
  void connectClipLooks();
  void connectMenuActions();
  void connectDialogMenus();
  void connectPreferences();
  void createMessageOverlays();
  // The clip's display and what the reports of the clip set off in the
  // window.
  void connectClipState();
  void connectPlaybackReports();
  void createMetaDataPanel();
  // The metadata panel's notices and the toolbar button that toggles it.
  void connectMetaDataPanel();

  std::unique_ptr<ThreadPool> mThreadPool;
  std::unique_ptr<ReferenceImageDecode> mReferenceDecode;
  bool mReferenceImageHeldBack = false;
  std::unique_ptr<WindowHeader> mWindowHeader;
  std::unique_ptr<ClipBrowser> mClipBrowser;
  std::unique_ptr<LookLibrary> mLookLibrary;
  std::unique_ptr<PlaybackResources> mPlayback;
  std::unique_ptr<ViewerToolbar> mViewerToolbar;
  std::unique_ptr<Viewer> mViewer;
  std::unique_ptr<PlayerToolbar> mPlayerToolbar;
  std::unique_ptr<ViewerInfoOverlay> mViewerInfoOverlay;
  std::unique_ptr<ViewerMessages> mViewerMessages;
  std::unique_ptr<LookPanel> mLookPanel;
  std::unique_ptr<MetaDataPanelControl> mMetaData;
  std::unique_ptr<LookCommands> mLookCommands;
  std::unique_ptr<Gui::GuiMessageBox> mMessageBox;
  std::unique_ptr<LookModel> mLookModel;
  std::unique_ptr<LookHistory> mLookHistory;
  // Its textures go with the window's last members, after the viewer.
  std::unique_ptr<ViewerLookTextures> mLookTextures;
  std::unique_ptr<LookPreviewThread> mLookPreviewThread;
  std::unique_ptr<MainMenu> mMainMenu;
  std::unique_ptr<ExportLutDialog> mExportLutDialog;
  bool mCloseConfirmed = false;
  std::function<void()> mCloseDeclined;
  bool mLookLocked = false;
  bool mZoomWarningShown = false;
  // What the last check of a user LUT added to the look warning.
  std::string mUserLutFindings;
  // Expires with the window, so reports still queued for it are dropped.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
  std::unique_ptr<WindowDialogs> mDialogs;
  std::unique_ptr<ClipLooks> mClipLooks;
  std::unique_ptr<ClipState> mClipState;
  std::unique_ptr<ClipDisplay> mClipDisplay;
  // Made by initGui; the layout goes before the splitter it moves.
  std::unique_ptr<Gui::Splitter> mSplitter;
  std::unique_ptr<WindowLayout> mLayout;
  std::unique_ptr<WindowPreferences> mPreferences;
};

}  // namespace LMR
