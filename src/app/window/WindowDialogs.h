#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

namespace Gui {
class Object;
}

namespace LMR {

class AboutDialog;
class KeyboardShortcutsDialog;
class LookInformationDialog;
class LookModel;
class PreferencesDialog;

// The dialogs that stay for the main window's life: made hidden by create,
// children of the window, shown on request and centred in it each time. All
// are null before create and after destroy.
class WindowDialogs {
 public:
  explicit WindowDialogs(Gui::Object& window);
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

  // What a dialog has to tell in the window's message box.
  boost::signals2::signal<void(const std::string&)> messageBoxRequested;

 private:
  Gui::Object& mWindow;
  std::unique_ptr<PreferencesDialog> mPreferencesDialog;
  std::unique_ptr<KeyboardShortcutsDialog> mKeyboardShortcutsDialog;
  std::unique_ptr<AboutDialog> mAboutDialog;
  std::unique_ptr<LookInformationDialog> mLookInformationDialog;
};

}  // namespace LMR
