#include "app/panel/Lut3dTab.h"

#include "app/look/LookModel.h"
#include "app/panel/Custom3dLutTab.h"
#include "app/panel/VideoParameterTab.h"
#include "base/ErrorValue.h"
#include "gui/Button.h"
#include "gui/KovaResource.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {

constexpr int kButtonStates = 393;
constexpr double kTooltipDelay = 1.5;

std::unique_ptr<Gui::Button> makeModeButton(Gui::Object& parent, const char* tooltip,
                                             Gui::Png* Gui::KovaResource::*skin) {
  auto button = std::make_unique<Gui::Button>(&parent);
  button->setToolTip(tooltip, kTooltipDelay);
  button->setSkinStates(kButtonStates);
  button->setSkin(GuiComponents::builtInImage(parent, skin));
  button->adjustSize();
  return button;
}

}  // namespace

Lut3dTab::Lut3dTab(Gui::Object* parent, LookModel& model) : Gui::Object(parent, -1), mLookModel(&model) {
  mName = "LMR 3d LUT Tab";
  mUserLutButton = makeModeButton(*this, "Enable user 3d LUT", &Gui::KovaResource::mButton3dLutLMR);
  mUserLutButton->clicked.connect([this](Gui::Control&) { onUserLutClicked(); });
  mUserLutButton->setChecked(false);
  mVideoLookButton = makeModeButton(*this, "Enable Video Look", &Gui::KovaResource::mButtonVideoLookLMR);
  mVideoLookButton->clicked.connect([this](Gui::Control&) { onVideoLookClicked(); });
  mVideoLookButton->setChecked(true);
  mVideoParameterTab = std::make_unique<VideoParameterTab>(this, model);
  mCustom3dLutTab = std::make_unique<Custom3dLutTab>(this, model);
  mCustom3dLutTab->setVisible(false);
  mVideoParameterTab->editFinished.connect([this](const std::string& text) { forwardEditFinished(text); });
  // Taking a LUT in or out changes the look as much as a slider does.
  mCustom3dLutTab->lutChanged.connect([this] { editFinished(""); });
  mCustom3dLutTab->messageBoxRequested.connect([this](const std::string& text) { messageBoxRequested(text); });
}

Lut3dTab::~Lut3dTab() {
  mCustom3dLutTab.reset();
  mVideoParameterTab.reset();
  mVideoLookButton.reset();
  mUserLutButton.reset();
}

void Lut3dTab::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  mUserLutButton->setPosition(5, 8, false);
  mVideoLookButton->setPosition(5, mUserLutButton->getHeight() + 10, false);
  const int left = width / 7;
  const int pageWidth = static_cast<int>(width / 7.0 * 6);
  mVideoParameterTab->setPosition(left, 0, false);
  mVideoParameterTab->resize(pageWidth, height);
  mCustom3dLutTab->setPosition(left, 0, false);
  mCustom3dLutTab->resize(pageWidth, height);
}

void Lut3dTab::setUserLutButtonEnabled(bool enabled) { mUserLutButton->setEnabled(enabled); }

void Lut3dTab::setVideoLookButtonEnabled(bool enabled) { mVideoLookButton->setEnabled(enabled); }

void Lut3dTab::showUserLutMode(bool on) {
  mUserLutButton->setChecked(on);
  mVideoLookButton->setChecked(!on);
  if (!on) return;
  mCustom3dLutTab->refreshPrompt();
  mCustom3dLutTab->showLutName();
  mCustom3dLutTab->refreshWarning();
  setSize(mWidth, mHeight);
}

void Lut3dTab::showVideoLookPage(bool video) {
  mCustom3dLutTab->setVisible(!video);
  mVideoParameterTab->setVisible(video);
}

void Lut3dTab::setEditingEnabled(bool enabled) {
  mCustom3dLutTab->setEditingEnabled(enabled);
  mVideoParameterTab->setEditingEnabled(enabled);
  mUserLutButton->setEnabled(enabled);
  mVideoLookButton->setEnabled(enabled);
}

void Lut3dTab::onUserLutClicked() {
  mCustom3dLutTab->refreshPrompt();
  if (mLookModel->isUserLutLoaded()) {
    if (!mLookModel->isUserLutEnabled()) {
      mLookModel->enableUserLut();
      editFinished("");
    }
    return;
  }
  try {
    mLookModel->disableUserLut();
    mUserLutButton->setChecked(true);
  } catch (const ErrorValue& error) {
    messageBoxRequested(error.message);
  }
}

void Lut3dTab::onVideoLookClicked() {
  const auto before = mLookModel->getUserLutTable();
  mLookModel->selectVideoLook();
  mUserLutButton->setChecked(false);
  if (mLookModel->getUserLutTable() != before) editFinished("");
}

void Lut3dTab::forwardEditFinished(const std::string& text) { editFinished(text); }

}  // namespace LMR
