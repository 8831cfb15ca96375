#pragma once

#include <string>

#include "gui/Tree.h"

namespace Gui {

class ListItem;

// A tree turned into a flat list: a hidden, expanded root whose direct
// children are the entries, all on one grey. An entry's row is its index.
class List : public Tree {
 public:
  List(Object* parent, int layer);
  ~List() override;

  virtual void addListItem(TreeItem* item);

  using Tree::addItem;
  ListItem* addItem(const std::string& text);
  ListItem* addItem(const std::string& text, int value);
  int getItemCount() const;
  // The entry at that row; null when there is none.
  TreeItem* getItem(int row) const;
  // The row of the last selected entry; -1 without selection.
  int getSelectedRow() const;
  // The value of the last selected entry; -1 without selection.
  int getSelectedValue() const;
  // The row of an entry of this list; -1 for any other item.
  int rowOf(const TreeItem* item) const;
};

}  // namespace Gui
