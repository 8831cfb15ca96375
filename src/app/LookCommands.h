#pragma once

#include <memory>
#include <string>

namespace LMR {

class DiscardChangesDialog;
class MainMenu;
class MainWindow;

// The look commands of the main window's menu and look library: new look,
// reset, open, the saves on DPX stills, the steps of the look history, the
// discard-changes dialogs and their answers, and the reference look the
// changes are marked against. Unsaved changes are asked for first; the
// answers run later, from the message loop.
class LookCommands {
 public:
  static constexpr const char* kDiscardQuestion =
      "The current look contains unsaved changes.\nDo you want to save the changed look parameters?";

  explicit LookCommands(MainWindow& window);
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

 private:
  bool isUnknownDpxStill(bool testExtension) const;
  void markLookSaved();
  void showLookBeforeStep();
  void askBeforeNewLook(const std::string& target);
  void startNewLook(const std::string& target);
  void openHdrLook(const std::string& target);
  void saveOnDpxStill(bool (MainMenu::*save)());
  // The display profile of the preferences.
  std::string profilePath() const;

  MainWindow& mWindow;
  std::unique_ptr<DiscardChangesDialog> mDiscardDialog;
};

}  // namespace LMR
