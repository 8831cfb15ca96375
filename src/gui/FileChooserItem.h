#pragma once

#include <functional>
#include <string>

#include "gui/ListItem.h"

namespace Gui {

// One entry of the file chooser's list: the name as the file system's bytes
// beside the readable text the row shows. A double click opens it.
class FileChooserItem : public ListItem {
 public:
  FileChooserItem(Tree* tree, const std::string& name, bool folder);
  ~FileChooserItem() override;

  void mouseDoubleClickEvent(int x, int y) override;

  const std::string& getName() const { return mName; }
  bool isFolder() const { return mFolder; }

  std::function<void(FileChooserItem&)> mActivated;

 private:
  std::string mName;
  bool mFolder;
};

}  // namespace Gui
