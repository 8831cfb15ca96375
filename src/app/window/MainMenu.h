#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "app/look/LookFileRef.h"
#include "app/look/LookFileStamp.h"

class ErrorValue;

namespace Gui {
class MenuBar;
class MenuItem;
class MenuLinux;
class Settings;
class Window;
}  // namespace Gui

namespace LMR {

class LookModel;

// The main window's menu bar: File, Edit, View, Options and Help with their
// shortcuts. Items announce what the window and its parts are to do through
// the signals below, or run the menu's own handlers (file dialogs for
// opening and saving looks, the radio-style switches of the View menu). The
// menu also holds the name of the current look file, the path "Save Look"
// writes to. GUI thread only.
class MainMenu {
 public:
  // What the handlers ask of the window, which knows the answers.
  struct WindowCalls {
    // Each flips the viewer's switch and returns its new state.
    std::function<bool()> toggleVideoNormalization;
    std::function<bool()> togglePictra;
    // A DPX still or sequence is open, whose looks are saved apart from it.
    std::function<bool()> isDpxClipOpen;
    std::function<std::string()> lookLibraryFolder;
  };

  // The bar lies across the top of the window.
  MainMenu(Gui::Window* window, Gui::Settings* settings);
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;
  virtual ~MainMenu();

  // Builds the bar (again: a bar made before is replaced) with its items in
  // their start states.
  virtual void createMenus();
  // The look the handlers work on and the window's answers: given once the
  // window made them, before any item can be chosen.
  void connectWindow(LookModel& lookModel, WindowCalls calls);

  // Only "mMenuItemUndo", "mMenuItemRedo", "mMenuItemToggle",
  // "mMenuItemShowPictra", "mMenuItemSaveLook", "mMenuItemOpen",
  // "mMenuItemNewLook" and "mMenuItemResetLook"; other names change nothing.
  void setMenuItemEnabled(const std::string& name, bool enabled);
  // Every item but the three history items and "Online Help".
  void setItemsEnabled(bool enabled);
  // The items that work on the look, the saving items aside.
  void setLookEditingEnabled(bool enabled);
  bool getItemsEnabled() const { return mItemsEnabled; }
  void enableExportLut();
  void disableExportLut();
  // False remembers the enabling state and disables the items; true brings
  // the remembered state back.
  void setMenusActive(bool active);

  void setToggleItemText(const std::string& text);
  void setLookEditorShown(bool shown);
  void setMetaDataPanelShown(bool shown);
  void setFrameInformationShown(bool shown);
  void setFullScreenItemText(const std::string& text);
  void resetPictraItemText();

  // The look's name as the window shows it: the look file's path, else the
  // name a clip recorded for its look.
  std::string getLookFileName() const { return mLookFileName.empty() ? mClipLookName : mLookFileName; }
  // The file a save writes without asking: one the user opened or chose.
  const std::string& getLookFilePath() const { return mLookFileName; }
  // Stores the path and refreshes the window title.
  void setLookFileName(const std::string& path);
  // A name read from a clip is never a path: the look has no file until the
  // user picks one, and the name is only what the save suggests.
  void setClipLookName(const std::string& name);
  void clearLookFileName();
  // A built-in or demo look goes without a file a save writes to; the path
  // it came from is kept for the library only.
  void setBuiltInLook(const std::string& path);
  const std::string& getBuiltInLookPath() const { return mBuiltInLookPath; }
  // The file the look belongs to, as a whole: the look history keeps it
  // with each look and puts it back with the look.
  LookFileRef getLookFileRef() const { return {mLookFileName, mClipLookName, mLookFileStamp, mBuiltInLookPath}; }
  void restoreLookFileRef(const LookFileRef& file);

  bool hasMenuBar() const { return mMenuBar != nullptr; }
  Gui::MenuBar* getMenuBar() const { return mMenuBar.get(); }
  // Any item by its member name ("mMenuItemExit"); null for unknown names.
  Gui::MenuItem* getItem(const std::string& name) const;

  // Saves to the look file; without one, asks for one. True when a file was
  // written.
  bool saveLook();
  bool saveLookAs();

  // The item handlers.
  void openLookOrLut();
  void loadUserLut(const std::string& path);
  void loadXmlLook(const std::string& path);
  void exportCdl();
  void saveLookClicked();
  void saveLookAsClicked();
  void saveLookToLibrary();
  void switchVideoNormalization();
  void useClipLook();
  void useLookEditor();
  void useImageSequences();
  void useSingleFiles();
  void showPictraClicked();
  void openOnlineHelp();
  void exitApplication();

  // "Look_YYYYMMDD_hhmmss.kvl" for that local time.
  static std::string libraryFileName(const std::tm& localTime);

  boost::signals2::signal<void(bool)> pictraToggled;
  boost::signals2::signal<void()> dpxSaveLookAsRequested;
  boost::signals2::signal<void()> dpxSaveLookRequested;
  boost::signals2::signal<void(bool)> imageSequencesToggled;

  // The items' requests of the look commands.
  boost::signals2::signal<void()> newLookRequested;
  boost::signals2::signal<void()> toggleRequested;
  boost::signals2::signal<void()> undoRequested;
  boost::signals2::signal<void()> redoRequested;
  boost::signals2::signal<void()> resetLookRequested;
  boost::signals2::signal<void(const std::string& path)> lookFileOpenRequested;
  // A LUT or an XML look was taken in: a step of the look history.
  boost::signals2::signal<void()> lutTakenIn;
  // The items' requests of the window, its dialogs and the clips' looks.
  boost::signals2::signal<void()> exportLutRequested;
  boost::signals2::signal<void()> fullScreenToggled;
  boost::signals2::signal<void()> lookEditorToggled;
  boost::signals2::signal<void()> metaDataPanelToggled;
  boost::signals2::signal<void()> frameInformationToggled;
  boost::signals2::signal<void()> preferencesRequested;
  boost::signals2::signal<void()> keyboardShortcutsRequested;
  boost::signals2::signal<void()> aboutToggled;
  boost::signals2::signal<void(bool)> useClipLookChanged;
  // The look's name changed: the window title follows.
  boost::signals2::signal<void()> lookNameChanged;
  // For the look history: the look lost its file, or its file was written.
  boost::signals2::signal<void()> lookFileCleared;
  boost::signals2::signal<void()> lookFileSaved;
  // A save wrote into the look library's folder.
  boost::signals2::signal<void()> libraryChanged;
  boost::signals2::signal<void(bool)> enableMenus;
  boost::signals2::signal<void(const std::string&)> messageBoxRequested;
  // A save failed with that title and reason; the answer to it asks for
  // another name (saveLookAs).
  boost::signals2::signal<void(const std::string& title, const std::string& text)> saveFailed;

  static constexpr const char* kOnlineHelpAddress = "https://lumora.example.org/help";

 private:
  using Handler = void (MainMenu::*)();
  enum class ChangedFileAnswer { Overwrite, SaveAs, Cancel };
  Gui::MenuItem* addItem(Gui::MenuLinux* menu, const char* member, const std::string& text, const std::string& key,
                         int modifiers);
  Gui::MenuItem* addItem(Gui::MenuLinux* menu, const char* member, const std::string& text, const std::string& key,
                         int modifiers, Handler handler);
  void createFileMenu(Gui::MenuLinux* menu);
  void createEditMenu(Gui::MenuLinux* menu);
  void createViewMenu(Gui::MenuLinux* menu);
  void createHelpMenus(Gui::MenuLinux* bar);
  void setEnabled(const std::vector<const char*>& members, bool enabled);
  // A save as the clip asks for it: a DPX still hands it to the main window.
  bool isDpxClip() const;
  std::string cdlLookFileText() const;
  void showSaveFailure(const ErrorValue& error);
  // Asks, and waits for the answer, before a save replaces a look file that
  // changed on disk since it was opened or saved here. Closing the box or a
  // quit request answers Cancel.
  ChangedFileAnswer askAboutChangedLookFile(const std::string& path);
  // Writes the look to a file it does not belong to yet; only a written
  // file becomes the look's file.
  bool saveLookTo(const std::string& path, bool libraryRefresh);
  // After a save or a rename: the look history follows the look's file.
  void lookFileWritten();
  std::string libraryFolder() const;
  // The library name for now; a numbered one when that file exists already.
  std::string unusedLibraryPath() const;

  Gui::Window* mWindow;
  Gui::Settings* mSettings;
  LookModel* mLookModel = nullptr;
  WindowCalls mWindowCalls;
  std::string mLookFileName;
  std::string mClipLookName;
  // The look file as it was when last read or written here.
  LookFileStamp mLookFileStamp;
  std::string mBuiltInLookPath;
  bool mItemsEnabled = true;
  bool mRememberedItemsEnabled = true;
  bool mMenusActive = true;
  std::unique_ptr<Gui::MenuBar> mMenuBar;
  std::unique_ptr<Gui::MenuLinux> mBarMenu;
  int mEnablingMode = 0;
  int mRememberedEnablingMode = 0;
  std::vector<std::pair<std::string, Gui::MenuItem*>> mItems;
};

}  // namespace LMR
