#pragma once

#include <memory>
#include <string>

namespace LMR {

class InvalidPathDialog;
class MainWindow;

// The main window's answers to confirmed preferences and to the look
// model's colour-management result: the display profile, the pixel picker
// area and the browsers' folders, with the dialog that asks for folders
// that do not exist.
class WindowPreferences {
 public:
  explicit WindowPreferences(MainWindow& window);
  ~WindowPreferences();
  WindowPreferences(const WindowPreferences&) = delete;
  WindowPreferences& operator=(const WindowPreferences&) = delete;

  // The preferences dialog and the look model are the window's and go
  // before it.
  void connect();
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

 private:
  MainWindow& mWindow;
  std::unique_ptr<InvalidPathDialog> mInvalidPathDialog;
};

}  // namespace LMR
