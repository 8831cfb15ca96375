#include "app/panel/LookInfoTab.h"

#include "app/look/LookModel.h"
#include "gui/Label.h"
#include "gui/TextField.h"
#include "gui/Window.h"

namespace LMR {

namespace {

constexpr const char* kNoUserLut = "No User LUT set.";

std::unique_ptr<Gui::Label> makeSizedLabel(Gui::Object* parent, const std::string& text) {
  auto label = std::make_unique<Gui::Label>(parent);
  label->setText(text);
  label->adjustSize();
  return label;
}

// The file name of a LUT name that may still carry a folder.
std::string userLutFileName(const std::string& name) {
  const size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

LookInfoTab::LookInfoTab(Gui::Object* parent, LookModel& model) : Gui::Object(parent, -1), mLookModel(&model) {
  mName = "LMR Look Info Tab";
  mLookNameCaption = makeSizedLabel(this, "Look name: ");
  mLutNameCaption = makeSizedLabel(this, "3D lut name: ");
  mLutWarningCaption = makeSizedLabel(this, "Lut warning: ");
  mLookName = makeSizedLabel(this, " ");
  mLutName = makeSizedLabel(this, kNoUserLut);
  mLutWarning = makeSizedLabel(this, kNoUserLut);
  mLookInfoCaption = makeSizedLabel(this, "Look Info: ");
  mLookInfoField = std::make_unique<Gui::TextField>(this);
  mLookInfoField->setText(" Look info goes here.");
  mLookInfoField->resize(200, 20);
  mLookInfoField->mEditingStarted.connect(
      [this](Gui::TextField&) { getWindow()->pushGrab(mLookInfoField.get(), Gui::kGrabKeyboard); });
  mLookInfoField->mEditingFinished.connect([this](Gui::TextField&) { endLookInfoEdit(); });
  mLookInfoField->setFrameVisible(true);
  mLookInfoField->setEnabled(true);
  mLookInfoField->setClipping(false);
}

LookInfoTab::~LookInfoTab() {
  if (Gui::Window* window = getWindow()) window->removeGrab(mLookInfoField.get());
  mLookInfoField.reset();
  mLutWarning.reset();
  mLutName.reset();
  mLookName.reset();
  mLookInfoCaption.reset();
  mLutWarningCaption.reset();
  mLutNameCaption.reset();
  mLookNameCaption.reset();
}

void LookInfoTab::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  mLookNameCaption->setPosition(50, 30, false);
  mLookName->setPosition(150, 30, false);
  const int lutRow = mLookNameCaption->getHeight() + 70;
  mLutNameCaption->setPosition(50, lutRow, false);
  mLutName->setPosition(150, lutRow, false);
  const int warningRow = lutRow + mLutNameCaption->getHeight() + 40;
  mLutWarningCaption->setPosition(50, warningRow, false);
  mLutWarning->setPosition(150, warningRow, false);
  mLookInfoCaption->setPosition(450, 20, false);
  mLookInfoField->setPosition(450, 40, false);
}

void LookInfoTab::setLookName(const std::string& text) {
  mLookName->setText(text);
  mLookName->adjustSize();
}

void LookInfoTab::setLookInfo(const std::string& text) { mLookInfoField->setText(text); }

std::string LookInfoTab::getLookInfo() const { return mLookInfoField->getText(); }

void LookInfoTab::showUserLutName() {
  mLutName->setText(userLutFileName(mLookModel->getUserLutName()));
  mLutWarning->setText(" ");
  refreshLutWarning();
}

void LookInfoTab::refreshLutWarning() { mLutWarning->setText(mLookModel->hasBadLut() ? "BAD LUT WARNING!" : " "); }

void LookInfoTab::showNoUserLut() {
  mLutName->setText(kNoUserLut);
  mLutWarning->setText(kNoUserLut);
}

void LookInfoTab::endLookInfoEdit() {
  getWindow()->removeGrab(mLookInfoField.get());
  if (mLookInfoField->isEditing()) mLookInfoField->setEditing(false);
}

}  // namespace LMR
