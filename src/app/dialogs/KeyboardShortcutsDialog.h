#pragma once

#include <memory>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gui/Dialog.h"

namespace Gui {
class Button;
class Group;
class Label;
}  // namespace Gui

namespace LMR {

// The reference card of the program's keyboard and mouse shortcuts: a
// fixed two-column table in three groups. Text only; the keys themselves are
// handled where they act. GUI thread only.
class KeyboardShortcutsDialog : public Gui::Dialog {
 public:
  struct Entry {
    int group;
    const char* action;
    // Null for a sub-heading.
    const char* keys;
  };
  static const std::vector<const char*>& groupTitles();
  static const std::vector<Entry>& entries();

  explicit KeyboardShortcutsDialog(Gui::Object* parent);
  ~KeyboardShortcutsDialog() override;

  // Showing is refused while anything holds the window's input grab.
  void setVisible(bool visible) override;
  // Lays the rows out around the centre line and takes the height they need.
  void setSize(int width, int height) override;

  Gui::Group* getGroup(int index) const { return mGroups[index].get(); }
  Gui::Label* getActionLabel(int row) const { return mRows[row].action.get(); }
  // Null for a sub-heading.
  Gui::Label* getKeysLabel(int row) const { return mRows[row].keys.get(); }
  Gui::Button* getOkButton() const { return mOkButton.get(); }

  boost::signals2::signal<void(bool)> enableMenus;

 private:
  struct Row {
    std::unique_ptr<Gui::Label> action;
    std::unique_ptr<Gui::Label> keys;
  };

  std::vector<std::unique_ptr<Gui::Group>> mGroups;
  std::vector<Row> mRows;
  std::unique_ptr<Gui::Button> mOkButton;
};

}  // namespace LMR
