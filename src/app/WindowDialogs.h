#pragma once

#include <functional>
#include <memory>

namespace LMR {

class AboutDialog;
class KeyboardShortcutsDialog;
class LookInformationDialog;
class LookModel;
class MainWindow;
class PreferencesDialog;

// The dialogs that stay for the main window's life: made hidden by create,
// shown on request and centred in the window each time. All are null
// before create and after destroy.
class WindowDialogs {
 public:
  explicit WindowDialogs(MainWindow& window);
  ~WindowDialogs();
  WindowDialogs(const WindowDialogs&) = delete;
  WindowDialogs& operator=(const WindowDialogs&) = delete;

  // The look information dialog edits the model's note and modified flag.
  void create(LookModel* lookModel);
  void destroy();
  // Each dialog's wish to switch the window's menus on or off.
  void connectEnableMenus(const std::function<void(bool)>& enableMenus);
  void showPreferences();
  void showLookInformation();
  void showKeyboardShortcuts();
  // Shows a hidden about dialog and hides a shown one.
  void toggleAbout();

  PreferencesDialog* getPreferencesDialog() const { return mPreferencesDialog.get(); }
  LookInformationDialog* getLookInformationDialog() const { return mLookInformationDialog.get(); }
  KeyboardShortcutsDialog* getKeyboardShortcutsDialog() const { return mKeyboardShortcutsDialog.get(); }
  AboutDialog* getAboutDialog() const { return mAboutDialog.get(); }

 private:
  MainWindow& mWindow;
  std::unique_ptr<PreferencesDialog> mPreferencesDialog;
  std::unique_ptr<KeyboardShortcutsDialog> mKeyboardShortcutsDialog;
  std::unique_ptr<AboutDialog> mAboutDialog;
  std::unique_ptr<LookInformationDialog> mLookInformationDialog;
};

}  // namespace LMR
