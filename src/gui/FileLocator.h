#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"

class FileTextField;

namespace Gui {

class Button;
class Png;
class TextField;
class Tree;
class TreeItem;

// One framed row with an editable path and a browse button that opens the
// file chooser. The locator keeps the chosen path; the field shows and edits
// it. Typing and browsing report a changed path through mPathChanged.
class FileLocator : public Control {
 public:
  // The last slot's answer, when a slot is connected.
  struct LastAnswer {
    using result_type = std::optional<std::string>;
    template <typename Iterator>
    result_type operator()(Iterator first, Iterator last) const {
      result_type answer;
      for (; first != last; ++first) answer = *first;
      return answer;
    }
  };

  explicit FileLocator(Object* parent);
  ~FileLocator() override;

  void setSize(int width, int height) override;
  void drawEvent() override;

  std::string getPath() const { return mPath; }
  // Shows displayText, or the path when it is empty; no mPathChanged.
  void setPath(const std::string& path, const std::string& displayText);
  void setFolderMode(bool folderMode) { mFolderMode = folderMode; }
  void setFilters(const std::vector<std::string>& filters) { mFilters = filters; }
  void setEnabled(bool enabled);
  bool isEnabled() const { return mEnabled; }
  void setHighlighted(bool highlighted);
  void setButtonState(bool enabled, bool visible);
  void startEditing();
  bool isEditing() const;
  Button* getButton() const { return mButton; }
  TextField* getTextField() const;
  int getPreferredHeight() const;
  void adjustSize();

  // Drop-target slots for a tree's drags.
  void dragOver(int x, int y, Tree* source, TreeItem* item);
  void dropItems(int x, int y, Tree* source, std::vector<TreeItem*> items);

  void commitEdit();
  void cancelEdit();
  void browse();

  boost::signals2::signal<std::string(Control&, std::string), LastAnswer> mPreselection;
  boost::signals2::signal<void(Control&, std::string)> mPathChanged;
  boost::signals2::signal<void(Control&, bool)> mTabPressed;
  boost::signals2::signal<void(Control&, Tree*, std::vector<TreeItem*>)> mItemsDropped;

 private:
  void onEditingStarted();
  // Shows a text without counting it as the user's edit.
  void showText(const std::string& text);
  void storePath(const std::string& path);

  bool mEnabled = true;
  Png* mImage;
  std::string mPath;
  bool mFolderMode = false;
  std::vector<std::string> mFilters;
  FileTextField* mTextField;
  Button* mButton;
  // The user changed the field's text since it was last shown: only then
  // does a commit take the text, so a path shown under a shorter display
  // text is kept.
  bool mEdited = false;
  bool mShowing = false;
};

}  // namespace Gui
