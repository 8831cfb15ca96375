#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/Object.h"

namespace Gui {
class Checkbox;
class Dropdown;
class FileLocator;
class Group;
class Label;
class Settings;
}  // namespace Gui

namespace LMR {

// The preferences page "Color-Management": the target colour space of new
// looks, and the display profile with the switch that activates it. The
// switch can only be used once a profile path is set. GUI thread only.
class ColorSpaceTab : public Gui::Object {
 public:
  // A page of the preferences dialog, its parent.
  explicit ColorSpaceTab(Gui::Object* dialog);
  ~ColorSpaceTab() override;

  void loadSettings(Gui::Settings& settings);
  void saveSettings(Gui::Settings& settings);
  void setSize(int width, int height) override;
  void setTargetColorSpaceEnabled(bool enabled);
  // A non-empty path enables the switch and hides the warning; an empty one
  // disables it and shows the warning. The switch keeps its state.
  void updateProfileState(const std::string& path);

  // Where display profiles are kept: the first existing folder of
  // $XDG_DATA_HOME/icc (XDG_DATA_HOME defaulting to ~/.local/share) and
  // /usr/share/color/icc; empty when neither exists.
  static std::string findProfileFolder();

  static constexpr const char* kProfileWarning = "Important: Set valid ICC-Profile file first";

  Gui::Group* getTargetGroup() const { return mTargetGroup.get(); }
  Gui::Dropdown* getColorSpaceDropdown() const { return mColorSpaceDropdown.get(); }
  Gui::Checkbox* getActivateCheckbox() const { return mActivateCheckbox.get(); }
  Gui::Label* getActivateLabel() const { return mActivateLabel.get(); }
  Gui::Label* getWarningLabel() const { return mWarningLabel.get(); }
  Gui::FileLocator* getProfileLocator() const { return mProfileLocator.get(); }

 private:
  std::unique_ptr<Gui::Group> mTargetGroup;
  std::unique_ptr<Gui::Label> mTargetLabel;
  const std::vector<std::string> mColorSpaceNames;
  std::unique_ptr<Gui::Dropdown> mColorSpaceDropdown;
  std::unique_ptr<Gui::Group> mProfileGroup;
  std::unique_ptr<Gui::Label> mActivateLabel;
  std::unique_ptr<Gui::Checkbox> mActivateCheckbox;
  std::unique_ptr<Gui::Label> mWarningLabel;
  std::unique_ptr<Gui::FileLocator> mProfileLocator;
  std::unique_ptr<Gui::Label> mProfileLabel;
};

}  // namespace LMR
