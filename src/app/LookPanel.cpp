#include "app/LookPanel.h"

#include "app/SlopeOffsetPowerTab.h"
#include "gui/Tab.h"

namespace LMR {

namespace {

constexpr int kLayer = 3000;
constexpr int kCentredTitles = 1;

}  // namespace

LookPanel::LookPanel(Gui::Object* parent, LookModel& model) : GuiComponents::Panel(parent) {
  mName = "LMR Look Panel";
  // Set after the panel took its place among its siblings; not re-sorted.
  mLayer = kLayer;
  mTabBar = std::make_unique<Gui::Tab>(this, false, false);
  mTabBar->setTabAlignment(kCentredTitles);
  mCdlTab = std::make_unique<SlopeOffsetPowerTab>(this, model);
  mTabBar->addTab("CDL Parameters", mCdlTab.get());
  resize(kWidth, kHeight);
  mCdlTab->editFinished.connect([this](const std::string& text) { forwardEditFinished(text); });
}

LookPanel::~LookPanel() {
  mCdlTab.reset();
  mTabBar.reset();
}

void LookPanel::setSize(int width, int height) {
  GuiComponents::Panel::setSize(width, height);
  mTabBar->setPosition(0, 0, false);
  mTabBar->resize(width, height);
}

void LookPanel::setEditingEnabled(bool enabled) { mCdlTab->setEditingEnabled(enabled); }

void LookPanel::forwardEditFinished(const std::string& text) { editFinished(text); }

}  // namespace LMR
