#pragma once

#include <string>
#include <vector>

namespace Gui::FileDialog {

// One row of the chooser's file-type list.
struct FilterRow {
  std::string name;
  // Patterns joined with ';', as "*.cube;*.3dl"; "*.*" takes every file.
  std::string pattern;
};

// The five ways of running the chooser.
enum class Variant { Open, Folder, Save, BasketPicker, BasketFiles };

// What the chooser shows and allows in one variant.
struct VariantSettings {
  bool pickFolders = false;
  bool save = false;
  bool multiSelection = false;
  // The add button of the basket variants (601).
  bool addButton = false;
  // The close button of the basket variants (602).
  bool closeButton = false;
  // A proposed file name is put into the name field.
  bool proposeFileName = false;
  std::string okLabel;
};

// Row 1-based index the chooser preselects when it has a type list.
constexpr int kPreselectedRow = 2;
constexpr int kAddButtonId = 601;
constexpr int kCloseButtonId = 602;

// The display name of an extension's row; an exact, case-sensitive match.
std::string filterDescription(const std::string& extension);

// "All files", then "All known files" when there are two extensions or more,
// then one row per extension; empty extensions are skipped. No extensions at
// all give no rows.
std::vector<FilterRow> makeFilterRows(const std::vector<std::string>& extensions);

VariantSettings settingsFor(Variant variant);

// Whether a file name matches one of the row's patterns; extensions compare
// case-insensitively, as users of such dialogs expect.
bool matchesPattern(const std::string& name, const std::string& pattern);

// The extension a saved name gets when it has none: the row's own single
// extension, else the given default. Empty when there is nothing to add.
std::string extensionToAppend(const std::string& name, const std::string& pattern,
                              const std::string& defaultExtension);

// The add button's label for a selection of that many entries, of which the
// only one is a folder or not.
std::string addButtonLabel(size_t selected, bool onlyOneIsFolder);

// The folder the chooser opens: the given folder when it is one, the folder
// of an existing file, else the home folder.
std::string initialFolder(const std::string& path);

// The settings key under which a chooser of that title keeps the folder it
// was last answered in: its letters and digits only, as the store's keys
// take them.
std::string lastFolderKey(const std::string& title);
// The folder a chooser answered in: a chosen folder itself, else the folder
// of the first chosen file; empty for no answer.
std::string answeredFolder(const std::vector<std::string>& paths);

// A file name as the chooser shows it: bytes that are no UTF-8 character,
// characters the fonts cannot draw and control bytes become '?'. The name
// itself is never changed.
std::string displayName(const std::string& name);

// The folder joined with a name; '/' between them only when needed.
std::string joinPath(const std::string& folder, const std::string& name);

// The folder above; "/" stays "/".
std::string parentFolder(const std::string& folder);

}  // namespace Gui::FileDialog
