#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/Object.h"

namespace Gui {
class Dropdown;
class FileLocator;
class Group;
class Label;
class Settings;
}  // namespace Gui

namespace LMR {

// The preferences page "Browsers and Display": the folders of the clip
// browser and of the look library, the file type of viewer snapshots and
// the area of the pixel picker. The widgets only mirror the settings store:
// loadSettings fills them, saveSettings writes them back. GUI thread only.
class FileAndLookBrowserTab : public Gui::Object {
 public:
  // A page of the preferences dialog, its parent.
  explicit FileAndLookBrowserTab(Gui::Object* dialog);
  ~FileAndLookBrowserTab() override;

  void loadSettings(Gui::Settings& settings);
  void saveSettings(Gui::Settings& settings);
  void setSize(int width, int height) override;

  Gui::FileLocator* getHomeLocator() const { return mHomeLocator.get(); }
  Gui::FileLocator* getLookLocator() const { return mLookLocator.get(); }
  Gui::Dropdown* getSnapshotTypeDropdown() const { return mSnapshotTypeDropdown.get(); }
  Gui::Dropdown* getPickerAreaDropdown() const { return mPickerAreaDropdown.get(); }

 private:
  std::unique_ptr<Gui::Group> mHomeGroup;
  std::unique_ptr<Gui::Label> mHomeLabel;
  std::unique_ptr<Gui::FileLocator> mHomeLocator;
  std::unique_ptr<Gui::Group> mLookGroup;
  std::unique_ptr<Gui::Label> mLookLabel;
  std::unique_ptr<Gui::FileLocator> mLookLocator;
  std::unique_ptr<Gui::Group> mSnapshotGroup;
  std::unique_ptr<Gui::Label> mSnapshotLabel;
  std::unique_ptr<Gui::Dropdown> mSnapshotTypeDropdown;
  const std::vector<std::string> mSnapshotTypes{"DPX 10 Bit", "JPEG"};
  std::unique_ptr<Gui::Group> mPickerGroup;
  std::unique_ptr<Gui::Label> mPickerLabel;
  std::unique_ptr<Gui::Dropdown> mPickerAreaDropdown;
  const std::vector<std::string> mPickerAreas{"1x1", "5x5"};
};

}  // namespace LMR
