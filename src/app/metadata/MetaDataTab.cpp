/*
 * Shows lists of metadata groups as pairs of name and value labels inside framed boxes on a grid.
 * setLayout builds the boxes and has to come first, since updateGroups throws for a group that has
 * none; setSize then gives the boxes their places. setGroups stores new data and posts a refresh
 * to the GUI thread, which runs through updateGroups into layoutRows, where texts are measured
 * before labels are placed. These steps lock the same mutex inside one another, so it has to be
 * recursive.
 */
#include "app/metadata/MetaDataTab.h"

#include <algorithm>
#include <cstdio>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/WhileAlive.h"
#include "gui/Group.h"
#include "gui/Label.h"
#include "gui/ScrollingArea.h"
#include "gui/Window.h"
#include "metadata/MetaDataGroup.h"

namespace LMR {

namespace {

constexpr int kGap = 8;
constexpr int kRowGap = 12;
constexpr int kLabelGap = 10;
constexpr int kSubColumnGap = 18;
constexpr uint32_t kNameColor = 0x91919100;
constexpr uint32_t kValueColor = 0xD7D7D700;
// The short delay goes with an elided value, whose full text can be read only in the tool tip.
constexpr double kElidedTooltipDelay = 0.1;
constexpr double kTooltipDelay = 1.5;

// A new label stays hidden until updateGroups has given it a text.
std::unique_ptr<Gui::Label> makeRowLabel(Gui::Group* group, int alignment, uint32_t color) {
  auto label = std::make_unique<Gui::Label>(group);
  label->setAlignment(alignment, Gui::LabelBase::Centre);
  label->setTextColor(color);
  label->setShadow(false);
  label->setVisible(false);
  return label;
}

// The space is added even when overrideValue is empty: value "24" with unit "fps" gives "24 fps",
// and an entry with nothing but a value ends in a space.
std::string valueText(const MetaDataEntry& entry) {
  return entry.value + " " + entry.overrideValue + entry.unit;
}

// The length test has to come first, because size() - 3 would wrap around for a shorter text.
bool endsWithEllipsis(const std::string& text) {
  return text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0;
}

}  // namespace

MetaDataTab::MetaDataTab(Gui::Object* panel)
    : Gui::Object(panel, -1),
      mPanel(panel),
      mContent(std::make_unique<Gui::Object>(this, -1)),
      mScrollingArea(std::make_unique<Gui::ScrollingArea>(this, mContent.get())),
      mAlive(std::make_shared<bool>(true)) {
  mName = "LMR Meta Data Tab";
  mScrollingArea->getViewport()->setClipping(false);
}

MetaDataTab::~MetaDataTab() = default;

void MetaDataTab::setLayout(const Layout& layout) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // The labels go before the group widgets that are their parents, and the maps keyed by widget
  // pointers are emptied with them, so no entry is left for a deleted widget.
  mRowLabels.clear();
  mValueTexts.clear();
  mPlacement.clear();
  mCellStarts.clear();
  mGroupWidgets.clear();
  mLayout = layout;
  mColumns = 0;
  mRows = 0;
  for (const auto& [name, place] : mLayout) {
    auto group = std::make_unique<Gui::Group>(mContent.get(), 2);
    group->setTitle(name, 0, 0, 0);
    mPlacement[group.get()] = place;
    mCellStarts[{place.row, place.column}] = group.get();
    // The grid reaches as far as its farthest group: column 1 with a span of 2 makes three
    // columns.
    mColumns = std::max(mColumns, place.column + place.columnSpan);
    mRows = std::max(mRows, place.row + place.rowSpan);
    mGroupWidgets[name] = std::move(group);
  }
  // A new layout forgets earlier fixed heights, so setRowHeight has to be called after setLayout.
  // It takes effect at the next setSize.
  mRowHeights.assign(static_cast<size_t>(mRows), 0);
}

void MetaDataTab::setRowHeight(int row, int height) {
  // The last row always takes what the others leave.
  if (row >= 0 && row + 1 < mRows) mRowHeights[static_cast<size_t>(row)] = height;
}

void MetaDataTab::setGroups(const std::vector<MetaDataGroup>& groups) {
  {
    // The posted refresh reads mStoredGroups only when it runs, so after several calls in a row it
    // shows the newest groups.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mStoredGroups = groups;
  }
  if (!mPanel->isVisible()) return;
  mWindow->postToGuiThread(Kova::whileAlive(mAlive, [this] {
    try {
      refresh();
    } catch (const ErrorValue& error) {
      logError("Metadata panel: %s", error.message.c_str());
    }
  }));
}

void MetaDataTab::refresh() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  const std::vector<MetaDataGroup> groups = mStoredGroups;
  updateGroups(groups);
}

void MetaDataTab::updateGroups(const std::vector<MetaDataGroup>& groups) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  for (const MetaDataGroup& group : groups) {
    auto found = mGroupWidgets.find(group.name);
    if (found == mGroupWidgets.end()) throw ErrorValue("Group %s not found", group.name.c_str());
    Gui::Group* widget = found->second.get();
    // This reference stays valid while appendLabelPair grows the same vector through the map;
    // references to the vector's elements would not.
    std::vector<LabelPair>& pairs = mRowLabels[widget];
    while (pairs.size() < group.entries.size()) appendLabelPair(widget);
    // Pairs beyond the entries are hidden but kept, so a group that shrinks from 10 rows to 6
    // needs no new labels when it grows again.
    for (size_t i = 0; i < pairs.size(); ++i) {
      Gui::Label& name = *pairs[i].first;
      Gui::Label& value = *pairs[i].second;
      const bool shown = i < group.entries.size();
      if (shown) {
        name.setText(group.entries[i].name);
        const std::string text = valueText(group.entries[i]);
        value.setText(text);
        // layoutRows may shorten the label's own text, so the full one is remembered here for
        // measuring and for the tool tip.
        mValueTexts[&value] = text;
      }
      name.setVisible(shown);
      value.setVisible(shown);
    }
  }
  layoutRows(mWidth, mHeight - 15);
}

void MetaDataTab::appendLabelPair(Gui::Group* group) {
  mRowLabels[group].emplace_back(makeRowLabel(group, Gui::LabelBase::Right, kNameColor),
                                 makeRowLabel(group, Gui::LabelBase::Left, kValueColor));
}

// Leaves names, visibility and mStoredGroups as they are, so the next refresh puts the values
// back.
void MetaDataTab::clearValues() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  for (auto& [group, pairs] : mRowLabels) {
    for (LabelPair& pair : pairs) {
      pair.second->setText("");
      mValueTexts[pair.second.get()].clear();
    }
  }
}

void MetaDataTab::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  mScrollingArea->setSize(width, height);
  if (mRows == 0 || mColumns == 0) return;
  // A gap lies before, between and after the columns: 3 columns in a width of 632 get (632 - 32) /
  // 3 = 200 each.
  const int columnWidth = (width - (kGap * mColumns + kGap)) / mColumns;
  std::vector<int> heights(static_cast<size_t>(mRows));
  // With 3 rows and a height of 600 the equal share is (600 - 48) / 3 = 184. A first row fixed at
  // 200 leaves (600 - 48 - 200) / 2 = 176 for each of the other two.
  int shared = (height - kRowGap * (mRows + 1)) / mRows;
  for (int r = 0; r < mRows; ++r) {
    const int fixed = mRowHeights[static_cast<size_t>(r)];
    if (fixed > 0) {
      heights[static_cast<size_t>(r)] = fixed;
      // setRowHeight never fixes the last row, so r + 1 < mRows here.
      shared = (height - kRowGap * (mRows - r + 1) - fixed) / (mRows - r - 1);
    } else {
      heights[static_cast<size_t>(r)] = shared;
    }
  }
  for (int c = 0; c < mColumns; ++c) {
    int y = kRowGap;
    for (int r = 0; r < mRows; ++r) {
      auto start = mCellStarts.find({r, c});
      // A cell covered by a group from above starts none of its own; y already lies below that
      // group and must not move again.
      if (start == mCellStarts.end()) continue;
      Gui::Group* group = start->second;
      const GroupLayout& place = mPlacement.at(group);
      int spanned = 0;
      for (int k = r; k < std::min(mRows, r + place.rowSpan); ++k) spanned += heights[static_cast<size_t>(k)];
      group->setPosition(kGap + c * (columnWidth + kGap), y, false);
      // A span takes in the gaps it crosses: two columns of 200 give 208 * 2 - 8 = 408, and rows
      // of 100 and 150 give 24 + 250 - 12 = 262.
      group->setSize((columnWidth + kGap) * place.columnSpan - kGap, kRowGap * place.rowSpan + spanned - kRowGap);
      y = group->getY(false) + group->getHeight() + kRowGap;
    }
  }
  layoutRows(width, height - 15);
}

// The first label found speaks for all rows. The result is 0 while no group has a row, and
// layoutRows then stops.
int MetaDataTab::lineHeight() const {
  for (const auto& [group, pairs] : mRowLabels) {
    if (!pairs.empty()) return pairs.front().first->getLineHeight();
  }
  return 0;
}

// A group 200 high with lines of 14 holds (200 - 16) / (14 + 4) = 10 rows in a sub-column.
int MetaDataTab::rowsPerSubColumn(const Gui::Group* group, int lineHeight) const {
  // At least one row, however short the group: a small panel must not divide
  // by zero below.
  return std::max(1, (group->getHeight() - 16) / (lineHeight + 4));
}

// Groups without a size or without labels are left out, so mRowLabels.at finds an entry for each
// group returned.
std::vector<const Gui::Group*> MetaDataTab::columnGroups(int column) const {
  std::vector<const Gui::Group*> groups;
  for (int r = 0; r < mRows; ++r) {
    auto start = mCellStarts.find({r, column});
    if (start == mCellStarts.end()) continue;
    const Gui::Group* group = start->second;
    auto labels = mRowLabels.find(group);
    if (group->getWidth() == 0 || group->getHeight() == 0) continue;
    if (labels == mRowLabels.end() || labels->second.empty()) continue;
    groups.push_back(group);
  }
  return groups;
}

// Index c is the first sub-column of grid column c, and continued rows go on to c + 1 and beyond.
// An index can thus be shared by groups of different columns and then holds their common maximum.
// With 10 rows to a sub-column, 25 rows in column 0 use the indices 0, 1 and 2.
std::vector<MetaDataTab::ColumnWidths> MetaDataTab::measureColumns(int lineHeight) const {
  std::vector<ColumnWidths> widths(static_cast<size_t>(mColumns));
  for (int c = 0; c < mColumns; ++c) {
    for (const Gui::Group* group : columnGroups(c)) {
      const int perColumn = rowsPerSubColumn(group, lineHeight);
      const std::vector<LabelPair>& pairs = mRowLabels.at(group);
      size_t entry = static_cast<size_t>(c);
      for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0 && i % static_cast<size_t>(perColumn) == 0) {
          ++entry;
          widths.emplace_back();
        }
        if (entry >= widths.size()) widths.resize(entry + 1);
        const Gui::Label& name = *pairs[i].first;
        const Gui::Label& value = *pairs[i].second;
        auto text = mValueTexts.find(&value);
        // A width taken from an elided text would keep the column narrow after the panel has
        // grown.
        const std::string& full = text != mValueTexts.end() ? text->second : value.getText();
        widths[entry].label = std::max(widths[entry].label, name.getTextWidth(name.getText()));
        widths[entry].value = std::max(widths[entry].value, value.getTextWidth(full));
      }
    }
  }
  return widths;
}

void MetaDataTab::layoutRows(int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (mGroupWidgets.empty() || mRows <= 0 || mColumns <= 0 || width <= 0 || height <= 0) return;
  const int line = lineHeight();
  if (line == 0) return;
  // Measuring covers all groups before the first label is placed, because groups in one column
  // share their widths and so line up.
  std::vector<ColumnWidths> widths = measureColumns(line);
  for (int c = 0; c < mColumns; ++c) {
    for (const Gui::Group* group : columnGroups(c)) {
      size_t entry = static_cast<size_t>(c);
      placeRows(group, c, widths, entry, line);
    }
  }
  mContent->setSize(width, height);
  mScrollingArea->setSize(mScrollingArea->getWidth(), mScrollingArea->getHeight());
}

// Has to advance entry at the same rows as measureColumns, so that each sub-column is placed with
// the widths measured for it.
void MetaDataTab::placeRows(const Gui::Group* group, int column, std::vector<ColumnWidths>& widths, size_t& entry,
                            int lineHeight) {
  const std::vector<LabelPair>& pairs = mRowLabels.at(group);
  const int perColumn = rowsPerSubColumn(group, lineHeight);
  const ColumnWidths& first = widths[static_cast<size_t>(column)];
  const int span = std::max(1, mPlacement.at(group).columnSpan);
  // Both halves count as wide as the wider one: a label of 80 and a value of 100 in a group of 400
  // give 210, so x starts at (400 - 210) / 2 = 95.
  const int extent = 2 * std::max(first.label, first.value) + kLabelGap;
  int x = std::max(kGap, (group->getWidth() / span - extent) / 2);
  int y = kGap;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0 && i % static_cast<size_t>(perColumn) == 0) {
      // The sum leaves out kLabelGap, so the visible distance to the next sub-column is 18 - 10 =
      // 8.
      x += widths[entry].label + widths[entry].value + kSubColumnGap;
      ++entry;
      y = kGap;
    }
    if (entry >= widths.size()) widths.resize(entry + 1);
    // Taken only after the resize, which may move the elements of widths.
    const ColumnWidths& current = widths[entry];
    Gui::Label& name = *pairs[i].first;
    Gui::Label& value = *pairs[i].second;
    name.setPosition(x, y, false);
    name.setSize(current.label, lineHeight);
    const int valueX = x + current.label + kLabelGap;
    value.setPosition(valueX, y, false);
    int valueWidth = current.value;
    // The value is cut at the group's right edge: with valueX 185 and a group width of 400, a
    // value of 300 gets 400 - 185 - 8 = 207.
    if (group->getWidth() < current.value + valueX + kGap) valueWidth = std::max(0, group->getWidth() - valueX - kGap);
    value.setSize(valueWidth, lineHeight);
    auto text = mValueTexts.find(&value);
    fitValue(value, text != mValueTexts.end() ? text->second : value.getText());
    y += lineHeight + 4;
  }
}

void MetaDataTab::fitValue(Gui::Label& value, const std::string& text) {
  if (value.getTextWidth(text) > value.getWidth()) {
    value.setToolTip(text, kElidedTooltipDelay);
    std::string shortened = text;
    value.elideText(shortened);
    value.setText(shortened);
    return;
  }
  value.setText(text);
  // A text ending in an ellipsis may be a shortened one read back from the label, so the tool tip,
  // which may hold the full text, is left alone.
  if (!endsWithEllipsis(text)) value.setToolTip("", kTooltipDelay);
}

// Gives nullptr for a name the layout lacks. The widget belongs to the tab and is deleted by the
// next setLayout.
Gui::Group* MetaDataTab::getGroupWidget(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  auto found = mGroupWidgets.find(name);
  return found == mGroupWidgets.end() ? nullptr : found->second.get();
}

// The pointers do not own the labels and last until the next setLayout. Hidden pairs are included,
// so there can be more of them than entries.
std::vector<std::pair<Gui::Label*, Gui::Label*>> MetaDataTab::getRowLabels(const Gui::Group* group) const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  std::vector<std::pair<Gui::Label*, Gui::Label*>> labels;
  auto found = mRowLabels.find(group);
  if (found == mRowLabels.end()) return labels;
  for (const LabelPair& pair : found->second) labels.emplace_back(pair.first.get(), pair.second.get());
  return labels;
}

}  // namespace LMR
