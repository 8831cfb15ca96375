#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Dialog.h"

namespace Gui {
class Button;
class Label;
class MultilineTextField;
}  // namespace Gui

namespace LMR {

class LookModel;

// What the current look is: its file name, target colour space, note, user
// 3D LUT, warnings and a warning about the viewer's zoom. The note is the
// one thing edited here: OK hands it on through noteAccepted and, when it
// changed, reports lookModified. Every showing re-reads the look model.
// GUI thread only.
class LookInformationDialog : public Gui::Dialog {
 public:
  LookInformationDialog(Gui::Object* parent, LookModel* lookModel);
  ~LookInformationDialog() override;

  // Re-reads the look on every call, also when hiding.
  void setVisible(bool visible) override;
  void setSize(int width, int height) override;
  void accept() override;

  void setLookFileName(const std::string& name);
  void setZoomWarning(bool show, int zoomPercent);
  void setNoteEditable(bool editable);
  void updateTargetColorSpace();

  static std::string zoomWarningText(int zoomPercent);
  static constexpr const char* kNoUserLut = "No user 3D LUT set.";

  Gui::MultilineTextField* getNoteField() const { return mNoteField.get(); }
  Gui::Label* getValueLabel(int row) const;
  Gui::Label* getTitleLabel(int row) const;
  Gui::Button* getOkButton() const { return mOkButton.get(); }
  Gui::Button* getCancelButton() const { return mCancelButton.get(); }

  boost::signals2::signal<void(bool)> enableMenus;
  boost::signals2::signal<void(bool)> lookModified;
  // The note as confirmed, changed or not; the main window stores it in the
  // look.
  boost::signals2::signal<void(const std::string&)> noteAccepted;

 private:
  void refresh();
  void beginNoteEdit();
  void endNoteEdit();
  void setValue(Gui::Label& label, const std::string& text);

  LookModel* mLookModel;
  std::unique_ptr<Gui::Label> mNameTitle;
  std::unique_ptr<Gui::Label> mNameValue;
  std::unique_ptr<Gui::Label> mTargetTitle;
  std::unique_ptr<Gui::Label> mTargetValue;
  std::unique_ptr<Gui::Label> mLutTitle;
  std::unique_ptr<Gui::Label> mLutValue;
  std::unique_ptr<Gui::Label> mWarningTitle;
  std::unique_ptr<Gui::Label> mWarningValue;
  std::unique_ptr<Gui::Label> mZoomTitle;
  std::unique_ptr<Gui::Label> mZoomValue;
  std::unique_ptr<Gui::Label> mNoteTitle;
  std::unique_ptr<Gui::MultilineTextField> mNoteField;
  std::unique_ptr<Gui::Button> mOkButton;
  std::unique_ptr<Gui::Button> mCancelButton;
};

}  // namespace LMR
