#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Control.h"

namespace Gui {
class Label;
class Png;
class TextField;
}  // namespace Gui

namespace LMR {

// The timeline's time label: a caption naming the unit ("TCR", "TCA" or
// "FCR") beside a display-only field with the value. A press on it opens a
// menu of the three units. The unit is not stored: every start shows
// relative timecode.
class Label : public Gui::Control {
 public:
  enum UnitType { TimecodeRelative = 0, TimecodeAbsolute = 1, FramecountRelative = 2 };

  explicit Label(Gui::Object* parent);
  ~Label() override;

  void setSize(int width, int height) override;
  void mousePressEvent(Gui::MouseEvent& event) override;
  void drawEvent() override;

  // Sets the caption and emits unitChanged.
  void setUnit(UnitType unit);
  UnitType getUnit() const { return mUnit; }
  // The menu's choice: the unit, then a redraw.
  void chooseUnit(UnitType unit);
  // Shows the text, cut from the right with "..." until it fits the field;
  // a cut text puts the whole one into the field's tooltip.
  void setValueText(std::string text);
  std::string getValueText() const;
  // The label width at which the text shows whole.
  int widthToShow(const std::string& text) const;
  Gui::Label* getCaption() const { return mCaption; }
  Gui::TextField* getValueField() const { return mValueField; }

  static const char* unitCaption(UnitType unit);

  boost::signals2::signal<void()> unitChanged;

 private:
  // Room for text inside the value field.
  int availableWidth() const;
  int textWidth(const std::string& text) const;
  int captionColumnWidth() const;

  UnitType mUnit = TimecodeRelative;
  Gui::Png* mBackground;
  Gui::Png* mIcon;
  Gui::Label* mCaption = nullptr;
  Gui::TextField* mValueField = nullptr;
  // Menu entries chosen after the label went away find it expired.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace LMR
