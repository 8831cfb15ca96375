/*
 * Edits the stored settings on two tab pages and writes them back only on OK. The pages do the
 * transfer themselves: setVisible has them load from the application's settings before the dialog
 * appears, and accept has them save into the same object, which then goes to disk. Listeners are
 * told last, so they read the new values.
 */
#include "app/dialogs/PreferencesDialog.h"

#include <boost/make_shared.hpp>

#include "app/dialogs/ColorSpaceTab.h"
#include "app/dialogs/DialogWidgets.h"
#include "app/dialogs/FileAndLookBrowserTab.h"
#include "app/notifications/Hub.h"
#include "app/notifications/PreferencesChanged.h"
#include "base/ErrorValue.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/Settings.h"
#include "gui/Tab.h"

namespace LMR {

namespace {

constexpr int kPreferencesButtonBottomMargin = 22;
constexpr int kCancelRightMargin = 16;
constexpr int kPreferencesOkRightMargin = 21;

}  // namespace

PreferencesDialog::PreferencesDialog(Gui::Object* parent) : Gui::Dialog(parent) {
  mName = "LMR Preferences Dialog";
  setTitle("Preferences");
  mTabBar = std::make_unique<Gui::Tab>(this, false, false);
  mTabBar->setTabAlignment(0);
  mBrowserTab = std::make_unique<FileAndLookBrowserTab>(this);
  mColorSpaceTab = std::make_unique<ColorSpaceTab>(this);
  mTabBar->addTab("Browsers and Display", mBrowserTab.get());
  mTabBar->addTab("Color-Management", mColorSpaceTab.get());
  mOkButton.reset(DialogWidgets::makeButton(this, "OK", [this] { accept(); }));
  mOkButton->setActive(true);
  mCancelButton.reset(DialogWidgets::makeButton(this, "Cancel", [this] { reject(); }));
  resize(600, 550);
}

// The tab bar goes before the pages it was given; left to member order, the pages would be
// destroyed first.
PreferencesDialog::~PreferencesDialog() {
  mCancelButton.reset();
  mOkButton.reset();
  mTabBar.reset();
  mColorSpaceTab.reset();
  mBrowserTab.reset();
}

void PreferencesDialog::setVisible(bool visible) {
  // A refused call returns before loading, so it cannot overwrite what the widgets hold.
  if (!DialogWidgets::mayChangeVisibility(*this, visible)) return;
  if (visible) {
    Gui::Settings& settings = *getApplication()->getSettings();
    // Loading on each showing also discards choices left in the widgets by an earlier Cancel.
    mBrowserTab->loadSettings(settings);
    mColorSpaceTab->loadSettings(settings);
  }
  Gui::Dialog::setVisible(visible);
}

void PreferencesDialog::setSize(int width, int height) {
  const int titleBar = getTitleBarHeight();
  // The bar overlaps the title bar by one pixel, and the extra pixel of height keeps its bottom at
  // the dialog's edge.
  mTabBar->setPosition(0, titleBar - 1, false);
  mTabBar->resize(width, height - titleBar + 1);
  // The OK margin is the Cancel margin plus a gap of 5. With buttons 100 wide at width 600, OK
  // spans 379 to 479 and Cancel 484 to 584.
  mOkButton->setPosition(width - mOkButton->getWidth() - mCancelButton->getWidth() - kPreferencesOkRightMargin,
                         height - mOkButton->getHeight() - kPreferencesButtonBottomMargin, false);
  mCancelButton->setPosition(width - mCancelButton->getWidth() - kCancelRightMargin,
                             height - mCancelButton->getHeight() - kPreferencesButtonBottomMargin, false);
  Gui::Dialog::setSize(width, height);
}

void PreferencesDialog::accept() {
  // The widgets keep the user's choices past this call, since they are reloaded only on showing.
  Gui::Dialog::accept();
  Gui::Settings& settings = *getApplication()->getSettings();
  mBrowserTab->saveSettings(settings);
  mColorSpaceTab->saveSettings(settings);
  // The user learns that the preferences did not reach the disk; the
  // program goes on with them for this run.
  const ErrorValue saved = settings.save();
  if (saved.isError) messageBoxRequested(saved.message);
  // Sent even when saving to disk failed, because the settings in memory have changed either way.
  Notifications::Hub::instance().post(boost::make_shared<PreferencesChanged>());
  preferencesChanged();
}

void PreferencesDialog::setTargetColorSpaceEnabled(bool enabled) { mColorSpaceTab->setTargetColorSpaceEnabled(enabled); }

}  // namespace LMR
