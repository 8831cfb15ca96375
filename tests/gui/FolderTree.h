#pragma once

#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace GuiTest {

// A folder tree made by python3 with awkward names: non-ASCII, blanks,
// invalid UTF-8, a line feed and a 255-byte name, beside folders and files
// with extensions in several cases.
class FolderTree {
 public:
  FolderTree();

  const std::string& root() const { return mFolder.path(); }
  // The names python3's os.listdir gives for a folder of the tree, as bytes.
  std::vector<std::string> listdir(const std::string& relative = "") const;
  // The one name holding each kind of awkward byte.
  static std::string invalidUtf8Name() { return std::string("bad\xff\xfe name.cube"); }
  static std::string lineFeedName() { return "line\nfeed.cube"; }
  static std::string longName() { return std::string(250, 'L') + ".cube"; }

 private:
  TestSupport::TemporaryFolder mFolder{"lumora-chooser"};
};

}  // namespace GuiTest
