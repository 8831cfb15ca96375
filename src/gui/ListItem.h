#pragma once

#include "gui/TreeItem.h"

namespace Gui {

class Tree;

// A row of a flat list: no arrow, an optional icon, white text (light blue
// when selected), a black fill while highlighted and a translucent green one
// while dragged.
class ListItem : public TreeItem {
 public:
  explicit ListItem(Tree* tree);
  ~ListItem() override;

  // Returns 0: lists never measure their rows.
  int drawItem(int x, int y, int width, int height, bool drawArrow) override;

  bool isHighlighted() const { return mHighlighted; }
  // Also asks the tree for a redraw.
  void setHighlighted(bool highlighted);

 protected:
  bool mHighlighted = false;
};

}  // namespace Gui
