#include "app/panel/Custom3dLutTab.h"

#include <boost/bind/bind.hpp>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "gui/Button.h"
#include "gui/FileLocator.h"
#include "gui/Group.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {

constexpr int kFrameType = 2;
constexpr int kTrashCanStates = 17;
constexpr const char* kPrompt = "Load 3D LUT for correct Target Color Space ";
constexpr const char* kBadLut =
    "The LUT you have loaded is using non-standard properties, which may lead to unexpected results.";

}  // namespace

Custom3dLutTab::Custom3dLutTab(Gui::Object* parent, LookModel& model) : Gui::Object(parent, -1), mLookModel(&model) {
  mFrame = std::make_unique<Gui::Group>(this, kFrameType);
  mFrame->setTitle("Custom 3D LUT", 0, 0, 0);
  mFrame->setEnabled(true);

  mFileField = std::make_unique<Gui::FileLocator>(mFrame.get());
  mFileField->adjustSize();
  mFileField->setEnabled(true);
  mFileField->setFilters({"lut", "cube"});
  mFileField->mPathChanged.connect([this](Gui::Control&, const std::string& path) { onLutFileChosen(path); });

  mPrompt = std::make_unique<Gui::Label>(mFrame.get());
  mPrompt->setText("Load 3D LUT for correct Target Color Space: ");
  mPrompt->adjustSize();

  mTrashCan = std::make_unique<Gui::Button>(mFrame.get());
  mTrashCan->setSkinStates(kTrashCanStates);
  mTrashCan->setSkin(GuiComponents::builtInImage(*this, &Gui::KovaResource::mButtonTrashcan));
  mTrashCan->adjustSize();
  mTrashCan->clicked.connect([this](Gui::Control&) { onTrashCanClicked(); });

  mWarning = std::make_unique<Gui::Label>(mFrame.get());
  mWarning->setText("Bad Lut Warning.");
  mWarning->adjustSize();

  model.videoLookSelected.connect(boost::signals2::signal<void()>::slot_type(&Custom3dLutTab::removeUserLut, this));
  mBadLutConnection = model.badLutChanged.connect([this] { refreshWarning(); });
  refreshPrompt();
}

Custom3dLutTab::~Custom3dLutTab() {
  mBadLutConnection.disconnect();
  mWarning.reset();
  mTrashCan.reset();
  mPrompt.reset();
  mFileField.reset();
  mFrame.reset();
}

void Custom3dLutTab::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  mFrame->setPosition(20, 20, false);
  mFrame->resize(width - 30, height - 25);
  mPrompt->setPosition(40, 30, false);
  const int fieldY = mPrompt->getHeight() + 35;
  mFileField->setPosition(40, fieldY, false);
  mFileField->resize(360, mFileField->getHeight());
  const int warningY = fieldY + mFileField->getHeight() + 30;
  mWarning->setPosition(40, warningY, false);
  mTrashCan->setPosition(mFileField->getWidth() + 50, warningY - mFileField->getHeight() - 28, false);
}

void Custom3dLutTab::setEditingEnabled(bool enabled) { mFrame->setEnabled(enabled); }

void Custom3dLutTab::setHighlighted(bool on) { mFileField->setHighlighted(on); }

void Custom3dLutTab::refreshPrompt() {
  mPrompt->setText(kPrompt + mLookModel->getTargetColorSpaceName());
  mPrompt->adjustSize();
}

void Custom3dLutTab::showLutName() { mFileField->setPath("", mLookModel->getUserLutName()); }

void Custom3dLutTab::refreshWarning() {
  mWarning->setText(mLookModel->hasBadLut() ? kBadLut : " ");
  mWarning->adjustSize();
}

void Custom3dLutTab::onLutFileChosen(const std::string& path) {
  const auto before = mLookModel->getUserLutTable();
  ErrorValue warning;
  // Any file named is handed over: the model refuses other kinds with a
  // message instead of the choice doing nothing.
  if (!path.empty()) {
    try {
      const ErrorValue result = mLookModel->loadLutFile(path);
      // A refused file is told in a message box; what else comes back stays
      // under the field.
      if (result.code == LookModel::kLutFileRefused) {
        messageBoxRequested(result.message);
      } else {
        warning = result;
      }
      if (warning.isError) mWarning->setText(warning.message);
    } catch (const ErrorValue& error) {
      messageBoxRequested(error.message);
    } catch (const std::exception&) {
      messageBoxRequested("Failed to load file '" + path + "'.");
    }
  }
  refreshPrompt();
  showLutName();
  refreshWarning();
  // The refresh replaced it; the label keeps the warning's size.
  if (warning.isError) mWarning->setText(warning.message);
  if (mLookModel->getUserLutTable() != before) lutChanged();
}

void Custom3dLutTab::removeUserLut() {
  mLookModel->disableUserLut();
  mFileField->setPath("", "");
  refreshWarning();
}

// Removing the LUT on the way to the video look is the video look's step,
// not one of its own.
void Custom3dLutTab::onTrashCanClicked() {
  const auto before = mLookModel->getUserLutTable();
  removeUserLut();
  if (mLookModel->getUserLutTable() != before) lutChanged();
}

}  // namespace LMR
