#pragma once

#include <string>
#include <vector>

namespace Gui {

// The entries of one folder as the file chooser lists them: folders first,
// each group in natural order; names are the file system's bytes, whatever
// they hold. Hidden names (a leading '.') are left out.
class FolderListing {
 public:
  struct Entry {
    std::string name;
    bool folder = false;
  };

  // Reads the folder; files are kept only when they match the pattern (see
  // FileDialog::matchesPattern; empty keeps all) and left out entirely with
  // foldersOnly. Returns an empty text or why the folder could not be read,
  // in which case the listing is empty.
  std::string read(const std::string& folder, const std::string& pattern, bool foldersOnly);

  const std::vector<Entry>& getEntries() const { return mEntries; }

  // Folders before files, then natural order ignoring case, then bytes.
  static bool lessThan(const Entry& a, const Entry& b);

 private:
  std::vector<Entry> mEntries;
};

}  // namespace Gui
