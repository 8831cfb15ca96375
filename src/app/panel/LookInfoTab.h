#pragma once

#include <memory>
#include <string>

#include "gui/Object.h"

namespace Gui {
class Label;
class TextField;
}  // namespace Gui

namespace LMR {

class LookModel;

// A tab page that shows the look's name, its user 3D LUT and a warning for a
// LUT with non-standard properties, beside a field for look information.
// GUI thread only.
class LookInfoTab : public Gui::Object {
 public:
  LookInfoTab(Gui::Object* parent, LookModel& model);
  ~LookInfoTab() override;

  void setSize(int width, int height) override;

  void setLookName(const std::string& text);
  void setLookInfo(const std::string& text);
  std::string getLookInfo() const;
  // The user LUT's file name, then its warning.
  void showUserLutName();
  void refreshLutWarning();
  void showNoUserLut();

  Gui::Label& getLookNameCaption() { return *mLookNameCaption; }
  Gui::Label& getLutNameCaption() { return *mLutNameCaption; }
  Gui::Label& getLutWarningCaption() { return *mLutWarningCaption; }
  Gui::Label& getLookInfoCaption() { return *mLookInfoCaption; }
  Gui::Label& getLookName() { return *mLookName; }
  Gui::Label& getLutName() { return *mLutName; }
  Gui::Label& getLutWarning() { return *mLutWarning; }
  Gui::TextField& getLookInfoField() { return *mLookInfoField; }

 private:
  void endLookInfoEdit();

  LookModel* mLookModel;
  std::unique_ptr<Gui::Label> mLookNameCaption;
  std::unique_ptr<Gui::Label> mLutNameCaption;
  std::unique_ptr<Gui::Label> mLutWarningCaption;
  std::unique_ptr<Gui::Label> mLookInfoCaption;
  std::unique_ptr<Gui::Label> mLookName;
  std::unique_ptr<Gui::Label> mLutName;
  std::unique_ptr<Gui::Label> mLutWarning;
  std::unique_ptr<Gui::TextField> mLookInfoField;
};

}  // namespace LMR
