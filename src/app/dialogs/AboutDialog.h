#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Dialog.h"

namespace Gui {
class Button;
class Label;
class Png;
class ScrollingArea;
}  // namespace Gui

namespace LMR {

// Names the product and its version beside our logo and lists, in a
// scrolling area, the components the program is linked with and their
// notices. GUI thread only.
class AboutDialog : public Gui::Dialog {
 public:
  // A row of a title and a value label, side by side.
  class DualLabel : public Gui::Object {
   public:
    explicit DualLabel(Gui::Object* parent);
    ~DualLabel() override;

    void setTexts(const std::string& title, const std::string& value);
    // 0 the title, 1 the value.
    int getLabelWidth(int index) const;
    void setLabelWidth(int index, int width);
    void setSize(int width, int height) override;

   private:
    void fitRow();

    std::unique_ptr<Gui::Label> mTitle;
    std::unique_ptr<Gui::Label> mValue;
  };

  // The logo comes from the built-in resource table of the parent's window.
  explicit AboutDialog(Gui::Object* parent);
  ~AboutDialog() override;

  // Showing is refused while anything holds the window's input grab.
  void setVisible(bool visible) override;
  void setSize(int width, int height) override;
  void drawBackgroundEvent() override;
  void drawEvent() override;

  Gui::Label* getVersionLabel() const { return mVersionLabel.get(); }
  Gui::Label* getNoticesLabel() const { return mNoticesLabel.get(); }
  Gui::ScrollingArea* getNoticesArea() const { return mNoticesArea.get(); }
  Gui::Button* getOkButton() const { return mOkButton.get(); }
  int getLogoX() const { return mLogoX; }
  int getLogoY() const { return mLogoY; }

  boost::signals2::signal<void(bool)> enableMenus;

 private:
  std::unique_ptr<Gui::Object> mNoticesContent;
  std::unique_ptr<Gui::Label> mNoticesLabel;
  std::unique_ptr<Gui::ScrollingArea> mNoticesArea;
  std::unique_ptr<Gui::Label> mVersionLabel;
  std::unique_ptr<Gui::Button> mOkButton;
  // The window's image; drawn here, not owned.
  Gui::Png* mLogo = nullptr;
  int mLogoX = 0;
  int mLogoY = 0;
};

}  // namespace LMR
