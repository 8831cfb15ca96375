#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Dialog.h"

namespace Gui {
class Button;
class Tab;
}  // namespace Gui

namespace LMR {

class ColorSpaceTab;
class FileAndLookBrowserTab;

// The preferences: seven keys of the settings store on two pages. Every
// showing fills the widgets from the store; OK (or Return) writes all seven
// back, saves the settings file, posts PreferencesChanged on the hub and
// then emits preferencesChanged. Cancel (or Escape) writes nothing. A
// settings file that cannot be written is reported through
// messageBoxRequested, for the window's message box. GUI thread only.
class PreferencesDialog : public Gui::Dialog {
 public:
  explicit PreferencesDialog(Gui::Object* parent);
  ~PreferencesDialog() override;

  // Showing is refused while anything holds the window's input grab.
  void setVisible(bool visible) override;
  void setSize(int width, int height) override;
  void accept() override;
  void setTargetColorSpaceEnabled(bool enabled);

  FileAndLookBrowserTab* getBrowserTab() const { return mBrowserTab.get(); }
  ColorSpaceTab* getColorSpaceTab() const { return mColorSpaceTab.get(); }
  Gui::Tab* getTabBar() const { return mTabBar.get(); }
  Gui::Button* getOkButton() const { return mOkButton.get(); }
  Gui::Button* getCancelButton() const { return mCancelButton.get(); }

  boost::signals2::signal<void(bool)> enableMenus;
  boost::signals2::signal<void()> preferencesChanged;
  boost::signals2::signal<void(const std::string&)> messageBoxRequested;

 private:
  std::unique_ptr<Gui::Tab> mTabBar;
  std::unique_ptr<FileAndLookBrowserTab> mBrowserTab;
  std::unique_ptr<ColorSpaceTab> mColorSpaceTab;
  std::unique_ptr<Gui::Button> mOkButton;
  std::unique_ptr<Gui::Button> mCancelButton;
};

}  // namespace LMR
