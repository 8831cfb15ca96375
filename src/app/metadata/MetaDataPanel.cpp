/*
 * Builds the metadata panel as a tab bar with one page per entry of the layout tables and keeps
 * the pages in a map under their tab names. Callers fetch a page with getTab to give it data;
 * setVisible then has each page refresh itself before the panel appears. The tables are
 * function-local statics, so they are built on first use.
 */
#include "app/metadata/MetaDataPanel.h"

#include "app/metadata/MetaDataTab.h"
#include "gui/Tab.h"

namespace LMR {

namespace {

constexpr int kLayer = 3000;
constexpr int kFixedTopRowHeight = 115;

struct TabLayout {
  const char* name;
  MetaDataTab::Layout layout;
};

const TabLayout& generalInformation() {
  static const TabLayout tab{"General Information",
                             {{"Clip", {0, 0, 2, 1}},
                              {"Camera", {2, 0, 2, 1}},
                              {"Image", {0, 1, 4, 1}},
                              {"Lens", {0, 2, 2, 1}},
                              {"VFX", {2, 2, 2, 1}}}};
  return tab;
}

const TabLayout& clipCameraImage() {
  static const TabLayout tab{"Clip, Camera & Image",
                             {{"Clip", {0, 0, 2, 1}}, {"Camera", {0, 1, 1, 1}}, {"Image", {1, 1, 1, 2}}}};
  return tab;
}

// Read as column, row, width and height, the cells tile four columns by three rows: the LUT group
// fills column 3 of rows 1 and 2.
const TabLayout& lookAndColor() {
  static const TabLayout tab{"Look & Color",
                             {{"Look & Color", {0, 0, 2, 1}},
                              {"CDL", {0, 1, 3, 1}},
                              {"Lens", {0, 2, 3, 1}},
                              {"VFX", {2, 0, 2, 1}},
                              {"3D LUT or Video Look Parameters", {3, 1, 1, 2}}}};
  return tab;
}

}  // namespace

MetaDataPanel::MetaDataPanel(Gui::Object* parent)
    : GuiComponents::Panel(parent), mTabBar(std::make_unique<Gui::Tab>(this, false, false)) {
  setLayer(kLayer);
  mName = "LMR Meta Data Panel";
  mTabBar->setTabAlignment(1);
  for (const TabLayout* tab : {&generalInformation(), &clipCameraImage(), &lookAndColor()}) {
    auto page = std::make_unique<MetaDataTab>(this);
    page->setLayout(tab->layout);
    mTabBar->addTab(tab->name, page.get());
    // The tab bar holds a plain pointer to the page, which stays valid because moving the
    // unique_ptr does not move the page.
    mTabs[tab->name] = std::move(page);
  }
  mTabs.at(clipCameraImage().name)->setRowHeight(0, kFixedTopRowHeight);
}

MetaDataPanel::~MetaDataPanel() {
  // The pages go before the tab bar that points to them.
  mTabs.clear();
  mTabBar.reset();
}

MetaDataTab* MetaDataPanel::getTab(const std::string& name) const {
  auto found = mTabs.find(name);
  return found == mTabs.end() ? nullptr : found->second.get();
}

void MetaDataPanel::clear() {
  for (auto& [name, tab] : mTabs) tab->clearValues();
}

void MetaDataPanel::setVisible(bool visible) {
  for (auto& [name, tab] : mTabs) tab->refresh();
  Gui::Object::setVisible(visible);
}

void MetaDataPanel::setSize(int width, int height) {
  GuiComponents::Panel::setSize(width, height);
  mTabBar->setPosition(0, 0, false);
  mTabBar->setSize(width, height);
}

}  // namespace LMR
