#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/FileDialog.h"

namespace Gui {

class Window;

namespace FileDialog {

// One request for the file chooser (owner, title, initial folder, file-type
// rows, proposed name), run in one of five variants. Each variant shows the
// chooser modally and returns the chosen paths; an empty list means the user
// cancelled. The owner's loop keeps running while the chooser is open, one
// pass per call of the pass runner, which answers false when the program is
// quitting (the chooser then ends as cancelled).
class WindowsFileDialog {
 public:
  using PassRunner = std::function<bool()>;

  WindowsFileDialog(Window* owner, const std::string& title, const std::string& folder,
                    const std::vector<std::string>& extensions, const std::string& fileName);
  virtual ~WindowsFileDialog();

  void setPassRunner(PassRunner runner) { mPassRunner = std::move(runner); }

  std::vector<std::string> openFile();
  std::vector<std::string> pickFolder();
  std::vector<std::string> saveFile();
  std::vector<std::string> openBasketPicker();
  std::vector<std::string> openBasketFiles();

  const std::vector<FilterRow>& getFilterSpecs() const { return mFilterSpecs; }
  const std::string& getFolder() const { return mFolder; }
  // The extension a saved name without one gets: the preselected row's.
  const std::string& getDefaultExtension() const { return mDefaultExtension; }

 private:
  std::vector<std::string> run(Variant variant);

  Window* mOwner;
  std::vector<FilterRow> mFilterSpecs;
  std::string mTitle;
  std::string mFolder;
  std::string mFileName;
  std::string mDefaultExtension;
  PassRunner mPassRunner;
};

}  // namespace FileDialog
}  // namespace Gui
