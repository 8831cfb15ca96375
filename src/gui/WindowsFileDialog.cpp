/*
 * Runs one file chooser request to its end. The constructor stores the request's parts, each
 * public method passes its variant to run(), and run() copies the parts into a FileChooser request
 * and repeats passes of the owner's loop until the chooser finishes or is cancelled.
 */
#include "gui/WindowsFileDialog.h"

#include "gui/FileChooser.h"

namespace Gui::FileDialog {

WindowsFileDialog::WindowsFileDialog(Window* owner, const std::string& title, const std::string& folder,
                                     const std::vector<std::string>& extensions, const std::string& fileName)
    : mOwner(owner),
      mFilterSpecs(makeFilterRows(extensions)),
      mTitle(title),
      mFolder(initialFolder(folder)),
      mFileName(fileName) {
  // Empty entries are skipped: {"", "wav", "aif"} gives "wav", and a list without a usable entry
  // leaves the default extension empty.
  for (const std::string& extension : extensions) {
    if (extension.empty()) continue;
    // The preselected row is the only extension's or all known ones, whose
    // first extension then stands for them.
    mDefaultExtension = extension;
    break;
  }
}

WindowsFileDialog::~WindowsFileDialog() = default;

std::vector<std::string> WindowsFileDialog::openFile() { return run(Variant::Open); }

std::vector<std::string> WindowsFileDialog::pickFolder() { return run(Variant::Folder); }

std::vector<std::string> WindowsFileDialog::saveFile() { return run(Variant::Save); }

std::vector<std::string> WindowsFileDialog::openBasketPicker() { return run(Variant::BasketPicker); }

std::vector<std::string> WindowsFileDialog::openBasketFiles() { return run(Variant::BasketFiles); }

std::vector<std::string> WindowsFileDialog::run(Variant variant) {
  FileChooser::Request request;
  request.variant = variant;
  request.title = mTitle;
  request.folder = mFolder;
  request.rows = mFilterSpecs;
  request.defaultExtension = mDefaultExtension;
  request.fileName = mFileName;
  FileChooser chooser(mOwner, request);
  chooser.open();
  while (!chooser.isFinished()) {
    // The runner must be set before a variant is run: without one nothing would drive the loop, so
    // the chooser is cancelled right after opening instead of spinning here.
    if (!mPassRunner || !mPassRunner()) {
      chooser.cancel();
      break;
    }
  }
  return chooser.getResult();
}

}  // namespace Gui::FileDialog
