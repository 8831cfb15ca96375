#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "app/LookFileRef.h"
#include "app/LookFileStamp.h"

class ErrorValue;

namespace Gui {
class MenuBar;
class MenuItem;
class MenuLinux;
class Settings;
}  // namespace Gui

namespace LMR {

class MainWindow;

// The main window's menu bar: File, Edit, View, Options and Help with their
// shortcuts. Items run main-window operations or the menu's own handlers
// (file dialogs for opening and saving looks, the radio-style switches of
// the View menu). The menu also holds the name of the current look file,
// the path "Save Look" writes to. GUI thread only.
class MainMenu {
 public:
  MainMenu(MainWindow* mainWindow, Gui::Settings* settings);
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;
  virtual ~MainMenu();

  // Builds the bar (again: a bar made before is replaced) with its items in
  // their start states.
  virtual void createMenus();

  // Only "mMenuItemUndo", "mMenuItemRedo", "mMenuItemToggle",
  // "mMenuItemShowPictra", "mMenuItemSaveLook", "mMenuItemOpen",
  // "mMenuItemNewLook" and "mMenuItemResetLook"; other names change nothing.
  void setMenuItemEnabled(const std::string& name, bool enabled);
  // Every item but the three history items and "Online Help".
  void setItemsEnabled(bool enabled);
  // The items that work on the look.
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
  // The file the look belongs to, as a whole: the look history keeps it
  // with each look and puts it back with the look.
  LookFileRef getLookFileRef() const { return {mLookFileName, mClipLookName, mLookFileStamp}; }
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

  static constexpr const char* kOnlineHelpAddress = "https://lumora.example.org/help";

 private:
  using Handler = void (MainMenu::*)();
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
  void showSaveFailure(const ErrorValue& error);
  // Writes the look to a file it does not belong to yet; only a written
  // file becomes the look's file.
  bool saveLookTo(const std::string& path, bool libraryRefresh);
  // After a save or a rename: the look history follows the look's file.
  void lookFileWritten();
  std::string libraryFolder() const;
  // The library name for now; a numbered one when that file exists already.
  std::string unusedLibraryPath() const;

  MainWindow* mMainWindow;
  Gui::Settings* mSettings;
  std::string mLookFileName;
  std::string mClipLookName;
  // The look file as it was when last read or written here.
  LookFileStamp mLookFileStamp;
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
