#pragma once

#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"
#include "gui/DropdownOpener.h"

namespace Gui {

class DropdownList;
class Label;
class Png;
class TextField;

// The drop-down selector: a framed box with the current entry's text and an
// arrow. A click opens the entry list below it (above it when there is no
// room), at least as wide as its longest entry and scrolled to the selected
// entry; a choice closes the list and reports index and text. GUI thread
// only.
class Dropdown : public Control, public DropdownOpener {
 public:
  Dropdown(Object* parent, int layer);
  ~Dropdown() override;

  void setVisible(bool visible) override;
  void setPosition(int x, int y, bool absolute) override;
  void setSize(int width, int height) override;
  void mousePressEvent(MouseEvent& event) override;
  void drawBackgroundEvent() override;
  void drawEvent() override;
  void drawChildrenEvent() override;
  // Half of the parent's while disabled, so text and arrow fade with the frame.
  float getDrawingOpacity() const override;

  void addItem(const std::string& text);
  void addItem(const std::string& text, int value);
  int getCount() const;
  int getCurrentIndex() const;
  int getCurrentValue() const;
  std::string getText() const;
  void setCurrentIndex(int index, bool silent);
  // Selects the last entry holding the value; returns the entry count.
  int setCurrentValue(int value, bool silent);
  void clearSelection();
  void clear();
  void setEnabled(bool enabled) { mEnabled = enabled; }
  bool isEnabled() const { return mEnabled; }
  int getDefaultHeight() const;
  void adjustSize();
  // How many entries the open list shows at most (6 unless set); fewer when
  // the window has no room for them.
  void setMaximumRows(int rows) { mMaximumRows = rows; }
  int getMaximumRows() const { return mMaximumRows; }
  // The width at which the box shows its longest entry uncut.
  int getFittingWidth() const;
  TextField* getTextField() const { return mTextField; }
  DropdownList* getPopup() const { return mPopup; }
  bool isOpen() const;
  void openPopup();
  void closePopup(bool notify) override;

  boost::signals2::signal<void(Control&, int, const std::string&)> mSelectionChanged;

 private:
  void layoutPopup();
  void showArrow(bool open);
  void choose(int row, bool silent);

  Png* mImage;
  Png* mArrowImage;
  TextField* mTextField;
  Label* mArrowLabel;
  DropdownList* mPopup;
  bool mEnabled = true;
  bool mDrawnEnabled = true;
  int mMaximumRows;
};

}  // namespace Gui
