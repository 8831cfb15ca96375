#pragma once

#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "gui/Object.h"

namespace Gui {
class Button;
class FileLocator;
class Group;
class Label;
}  // namespace Gui

namespace LMR {

class LookModel;

// The user 3D LUT page of the 3D LUT tab: a file field for ".lut" and ".cube"
// files, a prompt naming the look's target colour space, a warning line and
// a trash can that removes the user LUT. It holds no look data: the LUT, its
// name and flags live in the look model. GUI thread only.
class Custom3dLutTab : public Gui::Object {
 public:
  Custom3dLutTab(Gui::Object* parent, LookModel& model);
  ~Custom3dLutTab() override;

  void setSize(int width, int height) override;
  void setEditingEnabled(bool enabled);
  void setHighlighted(bool on);

  void refreshPrompt();
  // The field shows the user LUT's name and holds no path.
  void showLutName();
  void refreshWarning();
  // Only ".lut" and ".cube" (as written) load; a read error the model
  // returns stays in the warning line, a thrown one goes to a message box
  // through messageBoxRequested.
  void onLutFileChosen(const std::string& path);
  void removeUserLut();

  // The user loaded or removed a LUT here: a step for the look history.
  boost::signals2::signal<void()> lutChanged;
  boost::signals2::signal<void(const std::string&)> messageBoxRequested;

  Gui::Group& getFrame() { return *mFrame; }
  Gui::FileLocator& getFileField() { return *mFileField; }
  Gui::Label& getPrompt() { return *mPrompt; }
  Gui::Label& getWarning() { return *mWarning; }
  Gui::Button& getTrashCan() { return *mTrashCan; }

 private:
  void onTrashCanClicked();

  LookModel* mLookModel;
  std::unique_ptr<Gui::Group> mFrame;
  std::unique_ptr<Gui::FileLocator> mFileField;
  std::unique_ptr<Gui::Label> mPrompt;
  std::unique_ptr<Gui::Button> mTrashCan;
  std::unique_ptr<Gui::Label> mWarning;
  // The warning follows the flag for as long as the page is.
  boost::signals2::scoped_connection mBadLutConnection;
};

}  // namespace LMR
