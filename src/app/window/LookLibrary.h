#pragma once

#include <memory>
#include <string>

namespace Gui {
class Object;
}

namespace LMR {

class LookFileSystem;

// The look library in the main window: the library of look files, whose
// signals the window wires to its look commands, and the window's calls into
// it after looks are loaded and saved. The library is the window's child and
// goes before it.
class LookLibrary {
 public:
  explicit LookLibrary(Gui::Object* window);
  ~LookLibrary();
  LookLibrary(const LookLibrary&) = delete;
  LookLibrary& operator=(const LookLibrary&) = delete;

  LookFileSystem* getLookFileSystem() const { return mLookFileSystem.get(); }
  void place(int x, int y, int width, int height);
  // Off while the clip's look may not be edited.
  void setEnabled(bool enabled);
  // After a save or a new preview source: the library lists its folder anew
  // and renders every tile again.
  void refresh();
  void rescan();
  // The loaded look file's row in the library.
  void select(const std::string& path);
  // A look that came from elsewhere (a clip) is no entry's.
  void clearSelection();
  std::string getFolder() const;

 private:
  std::unique_ptr<LookFileSystem> mLookFileSystem;
};

}  // namespace LMR
