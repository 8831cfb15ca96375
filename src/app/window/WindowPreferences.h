#pragma once

#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>

namespace Gui {
class Object;
}

namespace LMR {

class InvalidPathDialog;
class LookModel;
class Viewer;
class ViewerLookTextures;
class ViewerMessages;
class WindowDialogs;

// The main window's answers to confirmed preferences and to the look
// model's colour-management result: the display profile, the pixel picker
// area and the browsers' folders, with the dialog that asks for folders
// that do not exist.
class WindowPreferences {
 public:
  // What the answers change; it lives as long as the window does.
  struct Parts {
    LookModel& lookModel;
    Viewer& viewer;
    ViewerLookTextures& lookTextures;
    ViewerMessages& messages;
    WindowDialogs& dialogs;
    // A new invalid-path dialog, the window's child.
    std::function<std::unique_ptr<InvalidPathDialog>()> makeInvalidPathDialog;
  };

  // The settings are the window's application's; the window is redrawn
  // after a change of the display profile.
  WindowPreferences(Gui::Object& window, Parts parts);
  ~WindowPreferences();
  WindowPreferences(const WindowPreferences&) = delete;
  WindowPreferences& operator=(const WindowPreferences&) = delete;

  void preferencesChanged();
  // The invalid-path dialog unless the folders of both browsers exist.
  void checkBrowserFolders();
  // Menus stay disabled until the dialog is answered; "Correct" opens the
  // preferences.
  void showInvalidPathDialog();
  void colorManagementChanged(bool usable);
  // "1x1" becomes "5x5"; anything else "1x1".
  void cyclePixelPickerArea();

  InvalidPathDialog* getInvalidPathDialog() const { return mInvalidPathDialog.get(); }

  // The whole menu bar goes off while the invalid-path dialog waits for an
  // answer.
  boost::signals2::signal<void(bool enabled)> menusEnabled;

 private:
  Gui::Object& mWindow;
  Parts mParts;
  std::unique_ptr<InvalidPathDialog> mInvalidPathDialog;
};

}  // namespace LMR
