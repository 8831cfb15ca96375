/*
 * Maps list operations onto the children of the tree's hidden root. Both addItem overloads end in
 * the virtual addListItem, so an override sees those entries too. Rows are not stored: rowOf
 * counts them, so they shift as children are added or removed.
 */
#include "gui/List.h"

#include <boost/thread/locks.hpp>

#include "gui/ListItem.h"
#include "gui/TreeItem.h"

namespace Gui {

namespace {

constexpr uint32_t kRowGrey = 0x404040ff;

}  // namespace

List::List(Object* parent, int layer) : Tree(parent, layer) {
  mName = "List";
  setRootVisible(false);
  getRootItem()->setText("List Root");
  getRootItem()->setExpanded(true, false, 0);
  setRowColors(kRowGrey, kRowGrey);
}

List::~List() = default;

void List::addListItem(TreeItem* item) { getRootItem()->addChild(item, -1); }

ListItem* List::addItem(const std::string& text) { return addItem(text, 0); }

ListItem* List::addItem(const std::string& text, int value) {
  auto* item = new ListItem(this);
  item->setText(text);
  item->setValue(value);
  addListItem(item);
  return item;
}

int List::getItemCount() const { return getRootItem()->getChildCount(); }

TreeItem* List::getItem(int row) const { return getRootItem()->getChild(row); }

int List::rowOf(const TreeItem* item) const {
  if (!item) return -1;
  // The mutex is recursive, so a caller that already holds it may ask for a row.
  boost::lock_guard<boost::recursive_mutex> lock(getMutex());
  int row = 0;
  for (const TreeItem* child : getRootItem()->getChildren()) {
    if (child == item) return row;
    ++row;
  }
  return -1;
}

int List::getSelectedRow() const { return rowOf(getLastSelectedItem()); }

int List::getSelectedValue() const {
  const TreeItem* item = getLastSelectedItem();
  // An entry whose value is -1 gives the same answer as no selection.
  return item ? item->getValue() : -1;
}

}  // namespace Gui
