#pragma once

#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gui/Dialog.h"

namespace Gui {
class Button;
class Checkbox;
class Dropdown;
class Label;
}  // namespace Gui

namespace LMR {

class LookModel;

// "Export 3D LUT": the user picks one of the grading-system formats,
// a mesh size the format offers, whether the CDL is baked in and a colour
// space to convert to; Save asks for the file, samples the look and hands
// the lattice to the Python LUT writers. A failed export shows its reason and
// leaves the dialog open with its settings. Created hidden, kept for the
// process; the choices persist between showings, the conversion list is
// rebuilt from the target colour space at every showing.
class ExportLutDialog : public Gui::Dialog {
 public:
  // One row of the format table: what the user sees, what the writer is
  // told, the file extension, the mesh sizes offered and whether the dialog
  // opens on it. The rows are made at build time from the description the
  // Python writers read too (lutio/formats.txt).
  struct Format {
    const char* displayName;
    const char* id;
    const char* extension;
    std::vector<int> meshSizes;
    int selectedSize;
    bool isDefault;
    // The lutio function that writes it, "module.function": formats of one
    // module share their kind of file.
    const char* writer;
  };
  static const std::vector<Format>& formats();
  static const std::vector<std::string>& colorSpaceNames();
  // The row of the format marked as the default.
  static int initialFormatRow();

  // The look exported is the model's (none when null); the writers' package
  // is looked up under resourcesFolder. The file is chosen through the
  // parent's window.
  ExportLutDialog(Gui::Object* parent, LookModel* lookModel, std::string resourcesFolder);
  ~ExportLutDialog() override;

  // Showing is refused while another box or popup holds the input; every
  // hiding of the shown dialog emits enableMenus with true.
  void setVisible(bool visible) override;
  void setSize(int width, int height) override;
  // Not draggable: events only go to the children.
  void mouseMoveEvent(Gui::MouseEvent& event) override;
  void mousePressEvent(Gui::MouseEvent& event) override;
  void mouseReleaseEvent(Gui::MouseEvent& event) override;
  // Save: asks for the output file, then exportLutTo.
  void accept() override;

  // The export to the file the user chose; the format's extension is added
  // when the name does not end in it (in any case). True when the file was
  // written and the dialog hidden; otherwise the reason is shown and the
  // dialog stays as it was.
  bool exportLutTo(const std::string& chosenPath);

  void setTargetColorSpace(const std::string& name) { mTargetColorSpace = name; }
  std::string getTargetColorSpace() const { return mTargetColorSpace; }
  void showAndDisableMenus();
  void setConversionEnabled(bool enabled);
  // 0 to 6; other values are ignored.
  void setColorSpaceIndex(int index);
  int getColorSpaceIndex() const { return mColorSpaceIndex; }
  const std::string& getFormatId() const { return mFormatId; }
  const std::string& getExtension() const { return mExtension; }

  Gui::Dropdown* getFormatList() const { return mFormatList; }
  Gui::Dropdown* getMeshList() const { return mMeshList; }
  Gui::Dropdown* getConversionList() const { return mConversionList; }
  Gui::Checkbox* getCdlCheckbox() const { return mCdlCheckbox; }
  Gui::Button* getSaveButton() const { return mSaveButton; }
  Gui::Button* getCancelButton() const { return mCancelButton; }

  // Asks the main window to enable (true) or disable its menu bar.
  boost::signals2::signal<void(bool)> enableMenus;
  // Why an export failed, for the window's message box.
  boost::signals2::signal<void(const std::string&)> messageBoxRequested;

  // The format's extension appended unless the path already ends in it.
  static std::string pathWithExtension(const std::string& path, const std::string& extension);

 private:
  void formatSlot(const std::string& text);
  void colorSpaceSlot(const std::string& text);
  void updateColorSpaceList();
  // The registry index the conversion list's entry stands for.
  int selectedColorSpaceIndex() const;
  Gui::Label* makeLabel(const std::string& text);
  void showFailure(const std::string& reason);

  LookModel* mLookModel;
  std::string mResourcesFolder;
  Gui::Button* mSaveButton;
  Gui::Button* mCancelButton;
  Gui::Label* mFormatLabel;
  Gui::Label* mMeshLabel;
  Gui::Label* mCdlLabel;
  Gui::Label* mConversionLabel;
  Gui::Dropdown* mFormatList;
  Gui::Dropdown* mMeshList;
  Gui::Checkbox* mCdlCheckbox;
  Gui::Dropdown* mConversionList;
  int mColorSpaceIndex = 0;
  std::string mFormatId;
  std::string mExtension;
  std::string mTargetColorSpace = "Rec. 709";
};

}  // namespace LMR
