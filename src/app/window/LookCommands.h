#pragma once

#include <boost/signals2/signal.hpp>
#include <memory>
#include <string>

namespace Gui {
class Settings;
}

namespace LMR {

class ClipState;
class DiscardChangesDialog;
class LookHistory;
class LookModel;
class LookPanel;
class LookWindowServices;
class MainMenu;
class PlaybackThread;
class Viewer;
class ViewerInfoOverlay;
class ViewerToolbar;
class WindowDialogs;

// The look commands of the main window's menu and look library: new look,
// reset, open, the saves on DPX stills, the steps of the look history, the
// discard-changes dialogs and their answers, and the reference look the
// changes are marked against. Unsaved changes are asked for first; the
// answers run later, from the message loop.
class LookCommands {
 public:
  static constexpr const char* kDiscardQuestion =
      "The current look contains unsaved changes.\nDo you want to save the changed look parameters?";

  // What the commands work on; it lives as long as the window does.
  struct Parts {
    LookModel& model;
    LookHistory& history;
    MainMenu& menu;
    LookPanel& panel;
    Viewer& viewer;
    ViewerToolbar& toolbar;
    ViewerInfoOverlay& overlay;
    PlaybackThread& playback;
    ClipState& clipState;
  };

  // The dialogs are asked for their preferences dialog each time: it is
  // made and destroyed with them.
  LookCommands(LookWindowServices& window, Gui::Settings& settings, WindowDialogs& dialogs, const Parts& parts);
  ~LookCommands();
  LookCommands(const LookCommands&) = delete;
  LookCommands& operator=(const LookCommands&) = delete;

  // A new look in the target colour space of the settings.
  void resetAllSlot();
  // Back to the look file, the clip's look or the default video look.
  void resetLookSlot();
  void openLookFile(const std::string& path);
  // Looks made on a DPX still of unknown origin are saved after a warning.
  void saveLookAsForDpx();
  void saveLookForDpx();
  // Answers of the discard-changes dialogs.
  void discardLookChanges();
  void saveLook();
  // Closes only once the look was saved.
  void saveAndClose();
  // The look history's steps; each appends or restores a snapshot.
  void setLookModelInList();
  void undoSlot();
  void redoSlot();
  void toggleSlot();
  void takeReferenceLook();
  void markUserLutChanged();
  void clearReferenceLutName();
  // A discard-changes dialog that disables the menus until answered; title
  // and text say when the look was made on a DPX still of unknown origin.
  // It replaces (and deletes) the previous one.
  DiscardChangesDialog& newDiscardDialog(bool testExtension);
  // The question before a clip's own look replaces the current one; Cancel
  // keeps the look marked modified.
  DiscardChangesDialog& newClipLookDialog();
  DiscardChangesDialog* getDiscardDialog() const { return mDiscardDialog.get(); }

  // What the window answers. The title names the look and its unsaved mark.
  boost::signals2::signal<void()> lookTitleChanged;
  // A look file becomes the current look, directly or once the current one
  // is saved.
  boost::signals2::signal<void(const std::string&)> lookFileChosen;
  boost::signals2::signal<void(const std::string&)> lookFileChosenAfterSave;
  // A look file that would not load, with the reason; the look stays.
  boost::signals2::signal<void(const std::string&, const std::string&)> lookFileRefused;
  // The new look's target colour space, for the dialogs made later than
  // the commands (the LUT export); and what the target brings with it.
  boost::signals2::signal<void(const std::string&)> targetColorSpaceChosen;
  boost::signals2::signal<void()> targetColorSpaceLoaded;
  boost::signals2::signal<void(bool)> lookLockChanged;
  boost::signals2::signal<void(bool)> menusEnabled;
  // A discard question declined; the close question's Save succeeded.
  boost::signals2::signal<void()> discardCancelled;
  boost::signals2::signal<void()> closeConfirmed;
  // The look library lists its folder anew, or shows the named look.
  boost::signals2::signal<void()> libraryRescanRequested;
  boost::signals2::signal<void(const std::string&)> librarySelectionRequested;
  // "Reset Look" back to the open clip's own look.
  boost::signals2::signal<void()> clipLookRequested;

 private:
  bool isUnknownDpxStill(bool testExtension) const;
  void markLookSaved();
  void showLookBeforeStep();
  void stepHistory(void (LookHistory::*step)());
  void askBeforeNewLook(const std::string& target);
  void startNewLook(const std::string& target);
  // The steps both ways to a new look share.
  void leaveLookFile();
  void keepFreshLook();
  void openHdrLook(const std::string& target);
  void saveOnDpxStill(bool (MainMenu::*save)());
  // The display profile of the preferences.
  std::string profilePath() const;

  // A fresh dialog in place of the previous one; the menus stay off until
  // it is answered.
  DiscardChangesDialog& replaceDiscardDialog();

  LookWindowServices& mWindow;
  Gui::Settings& mSettings;
  WindowDialogs& mDialogs;
  const Parts mParts;
  std::unique_ptr<DiscardChangesDialog> mDiscardDialog;
};

}  // namespace LMR
