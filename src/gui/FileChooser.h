#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gui/Dialog.h"
#include "gui/FileDialog.h"

class FileTextField;

namespace Gui {

class Button;
class Dropdown;
class FileChooserItem;
class GuiMessageBox;
class Label;
class List;
class TreeItem;

// The toolkit's file chooser: a modal dialog listing one folder (folders
// first, natural order) under a path row, with a name field, the file-type
// rows, and OK and Cancel; the basket variants collect several paths with
// an add and a close button. Paths are the file system's bytes. The caller
// runs loop passes until isFinished.
class FileChooser : public Dialog {
 public:
  struct Request {
    FileDialog::Variant variant = FileDialog::Variant::Open;
    std::string title;
    std::string folder;
    std::vector<FileDialog::FilterRow> rows;
    // Given to a saved name without extension when its row has none.
    std::string defaultExtension;
    std::string fileName;
  };

  FileChooser(Window* window, const Request& request);
  ~FileChooser() override;

  void mousePressEvent(MouseEvent& event) override;
  void keyPressEvent(KeyEvent& event) override;
  void accept() override;
  void reject() override;

  // Shows the dialog in the middle of the window.
  void open();
  bool isFinished() const { return mFinished; }
  // The chosen paths; for the basket variants the collection, however the
  // dialog ended.
  const std::vector<std::string>& getResult() const { return mResult; }
  // Lists a folder; a folder that cannot be read leaves the list empty and
  // says why on the error line.
  void openFolder(const std::string& folder);
  const std::string& getFolder() const { return mFolder; }
  std::string getError() const;

  void choose();
  void cancel();
  void addSelection();
  void closeBasket();
  void goUp();

  List* getList() const { return mList; }
  Dropdown* getTypes() const { return mTypes; }
  FileTextField* getNameField() const { return mNameField; }
  FileTextField* getPathField() const { return mPathField; }
  Button* getOkButton() const { return mOkButton; }
  Button* getCancelButton() const { return mCancelButton; }
  Button* getUpButton() const { return mUpButton; }
  // Null outside the basket variants.
  Button* getAddButton() const { return mAddButton; }
  Button* getCloseButton() const { return mCloseButton; }
  GuiMessageBox* getQuestion() const { return mQuestion.get(); }

 private:
  void layout();
  void relist();
  std::vector<FileChooserItem*> selectedEntries() const;
  void onSelectionChanged();
  void onActivated(const std::string& name, bool folder);
  void onPathEntered();
  void chooseOpen(const std::vector<FileChooserItem*>& selected);
  void chooseFolder(const std::vector<FileChooserItem*>& selected);
  void chooseSave(const std::vector<FileChooserItem*>& selected);
  void chooseBasketFiles(const std::vector<FileChooserItem*>& selected);
  // The name the user means: the selected entry's own bytes while the field
  // shows it, else the typed text.
  std::string chosenName(const std::vector<FileChooserItem*>& selected) const;
  std::string currentPattern() const;
  void confirmOverwrite(const std::string& path);
  void showError(const std::string& text);
  void setName(const std::string& text);
  void finish(std::vector<std::string> result);

  Request mRequest;
  FileDialog::VariantSettings mSettings;
  std::string mFolder;
  std::vector<std::string> mResult;
  bool mFinished = false;
  // The name field shows the selected entry; typing ends that.
  bool mNameFromSelection = false;
  bool mSettingName = false;
  std::string mPendingSave;
  // The window makes no double clicks from presses that go to a grab
  // holder, so the chooser makes its own for opening entries.
  std::chrono::steady_clock::time_point mLastPressTime;
  Xy<int> mLastPressPosition{-1, -1};
  int mLastPressButton = -1;
  // Posted work checks that the chooser still exists.
  std::shared_ptr<FileChooser*> mSelf;

  Button* mUpButton;
  FileTextField* mPathField;
  Label* mErrorLabel;
  List* mList;
  Label* mNameLabel;
  FileTextField* mNameField;
  Dropdown* mTypes;
  Button* mOkButton;
  Button* mCancelButton;
  Button* mAddButton = nullptr;
  Button* mCloseButton = nullptr;
  std::unique_ptr<GuiMessageBox> mQuestion;
};

}  // namespace Gui
