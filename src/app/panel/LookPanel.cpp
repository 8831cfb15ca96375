#include "app/panel/LookPanel.h"

#include <boost/bind/bind.hpp>

#include "app/look/LookModel.h"
#include "app/panel/Lut3dTab.h"
#include "app/panel/SlopeOffsetPowerTab.h"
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
  mLut3dTab = std::make_unique<Lut3dTab>(this, model);
  mTabBar->addTab("3D LUT or Video Look Parameters", mLut3dTab.get());
  resize(kWidth, kHeight);
  model.userLutModeChanged.connect(boost::signals2::signal<void(bool)>::slot_type(
      &LookPanel::onUserLutModeChanged, this, boost::placeholders::_1));
  model.userLutLoaded.connect(
      boost::signals2::signal<void(bool)>::slot_type(&LookPanel::onUserLutLoaded, this, boost::placeholders::_1));
  mCdlTab->editFinished.connect([this](const std::string& text) { forwardEditFinished(text); });
  mLut3dTab->editFinished.connect([this](const std::string& text) { forwardEditFinished(text); });
  mLut3dTab->messageBoxRequested.connect([this](const std::string& text) { messageBoxRequested(text); });
}

LookPanel::~LookPanel() {
  mLut3dTab.reset();
  mCdlTab.reset();
  mTabBar.reset();
}

void LookPanel::setSize(int width, int height) {
  GuiComponents::Panel::setSize(width, height);
  mTabBar->setPosition(0, 0, false);
  mTabBar->resize(width, height);
}

void LookPanel::setEditingEnabled(bool enabled) {
  if (!enabled) {
    mCdlTab->setEditingEnabled(false);
    mLut3dTab->setEditingEnabled(false);
    return;
  }
  mLut3dTab->setEditingEnabled(true);
  if (mUserLutLoaded) {
    onUserLutModeChanged(true);
    onUserLutLoaded(true);
  }
  mCdlTab->setEditingEnabled(true);
}

void LookPanel::lockVideoLookButton(bool lock) {
  if (lock) mLut3dTab->setVideoLookButtonEnabled(false);
}

void LookPanel::onUserLutModeChanged(bool userLutMode) {
  mLut3dTab->showUserLutMode(userLutMode);
  mLut3dTab->setUserLutButtonEnabled(true);
  mLut3dTab->showVideoLookPage(!userLutMode);
  mLut3dTab->setVideoLookButtonEnabled(true);
}

void LookPanel::onUserLutLoaded(bool loaded) {
  mLut3dTab->setVideoLookButtonEnabled(!loaded);
  mLut3dTab->setUserLutButtonEnabled(true);
  mUserLutLoaded = loaded;
}

void LookPanel::forwardEditFinished(const std::string& text) { editFinished(text); }

}  // namespace LMR
