#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gui/Object.h"

class MetaDataGroup;

namespace Gui {
class Group;
class Label;
class ScrollingArea;
}  // namespace Gui

namespace LMR {

// Where a group sits on a tab's grid.
struct GroupLayout {
  int row = 0;
  int column = 0;
  int rowSpan = 1;
  int columnSpan = 1;
};

// One page of the metadata panel: framed groups placed on a grid, each filled
// with name/value label rows that continue in further sub-columns when the
// group is too short for them.
//
// Label widgets are part of the GUI thread's object tree, so they are made
// and laid out only there: setGroups may be called from any thread and hands
// the update to the GUI thread when the tab lies in a window.
class MetaDataTab : public Gui::Object {
 public:
  using Layout = std::map<std::string, GroupLayout>;

  // The panel is the page's parent; the groups show while it is visible.
  explicit MetaDataTab(Gui::Object* panel);
  ~MetaDataTab() override;

  void setLayout(const Layout& layout);
  // A fixed height for a row other than the last one; 0 shares the rest.
  void setRowHeight(int row, int height);
  // Stores the groups; shows them when the panel is visible.
  void setGroups(const std::vector<MetaDataGroup>& groups);
  void refresh();
  // Throws ErrorValue "Group %s not found" for a group the layout lacks;
  // the groups before it keep their new rows.
  void updateGroups(const std::vector<MetaDataGroup>& groups);
  void layoutRows(int width, int height);
  void clearValues();
  void setSize(int width, int height) override;

  int getColumns() const { return mColumns; }
  int getRows() const { return mRows; }
  Gui::Group* getGroupWidget(const std::string& name) const;
  // The (name, value) labels of a group widget, in row order.
  std::vector<std::pair<Gui::Label*, Gui::Label*>> getRowLabels(const Gui::Group* group) const;

 private:
  using LabelPair = std::pair<std::unique_ptr<Gui::Label>, std::unique_ptr<Gui::Label>>;
  struct ColumnWidths {
    int label = 0;
    int value = 0;
  };

  void appendLabelPair(Gui::Group* group);
  int rowsPerSubColumn(const Gui::Group* group, int lineHeight) const;
  std::vector<const Gui::Group*> columnGroups(int column) const;
  std::vector<ColumnWidths> measureColumns(int lineHeight) const;
  void placeRows(const Gui::Group* group, int column, std::vector<ColumnWidths>& widths, size_t& entry,
                 int lineHeight);
  static void fitValue(Gui::Label& value, const std::string& text);
  int lineHeight() const;

  Gui::Object* mPanel;
  std::unique_ptr<Gui::Object> mContent;
  std::unique_ptr<Gui::ScrollingArea> mScrollingArea;
  Layout mLayout;
  int mColumns = 0;
  int mRows = 0;
  mutable std::recursive_mutex mMutex;
  std::map<std::string, std::unique_ptr<Gui::Group>> mGroupWidgets;
  std::map<const Gui::Group*, GroupLayout> mPlacement;
  std::map<std::pair<int, int>, Gui::Group*> mCellStarts;
  std::map<const Gui::Group*, std::vector<LabelPair>> mRowLabels;
  // Full value texts, before eliding.
  std::map<const Gui::Label*, std::string> mValueTexts;
  std::vector<int> mRowHeights;
  std::vector<MetaDataGroup> mStoredGroups;
  // Expires with the tab, so that an update posted to the GUI thread never
  // reaches a deleted tab.
  std::shared_ptr<bool> mAlive;
};

}  // namespace LMR
