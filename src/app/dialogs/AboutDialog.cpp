/*
 * Builds the about dialog: logo and version on the left, scrolling notices on the right and an OK
 * button near the bottom right corner. The constructor creates the controls and fixes the
 * positions that do not depend on the dialog's size; setSize places the rest. The logo is not a
 * control owned here but an image that drawEvent paints at the stored mLogoX and mLogoY. DualLabel
 * is a separate helper that lays out a title beside a value.
 */
#include "app/dialogs/AboutDialog.h"

#include <algorithm>
#include <cstdlib>

#include "app/dialogs/ApplicationVersion.h"
#include "app/dialogs/ComponentNotices.h"
#include "app/dialogs/DialogWidgets.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/Png.h"
#include "gui/ScrollingArea.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {

constexpr int kLogoSize = 64;
constexpr int kMargin = 20;
constexpr int kOkFromRight = 122;
constexpr int kOkFromBottom = 50;
constexpr int kNoticesBottomSpace = 60;

}  // namespace

AboutDialog::DualLabel::DualLabel(Gui::Object* parent)
    : Gui::Object(parent, -1),
      mTitle(DialogWidgets::makeLabel(this, "", DialogWidgets::kTitleColor)),
      mValue(DialogWidgets::makeLabel(this, "", DialogWidgets::kValueColor)) {
  mTitle->setAlignment(Gui::LabelBase::Right, Gui::LabelBase::Centre);
}

AboutDialog::DualLabel::~DualLabel() {
  mValue.reset();
  mTitle.reset();
}

void AboutDialog::DualLabel::setTexts(const std::string& title, const std::string& value) {
  mTitle->setText(title);
  mTitle->adjustSize();
  mValue->setText(value);
  mValue->adjustSize();
  // The 40 covers 10 left of the title, 10 between the labels and 20 after the value. Titles 100
  // wide with values 60 wide give a row of 200.
  resize(mTitle->getWidth() + mValue->getWidth() + 40, std::max(mTitle->getHeight(), mValue->getHeight()) + 20);
}

int AboutDialog::DualLabel::getLabelWidth(int index) const {
  return index == 0 ? mTitle->getWidth() : mValue->getWidth();
}

// Any index but 0 means the value. The row is resized as well, because its width is derived from
// both labels.
void AboutDialog::DualLabel::setLabelWidth(int index, int width) {
  Gui::Label& label = index == 0 ? *mTitle : *mValue;
  label.resize(width, label.getHeight());
  resize(mTitle->getWidth() + mValue->getWidth() + 40, mHeight);
}

void AboutDialog::DualLabel::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  mTitle->setPosition(10, 10, false);
  // Depends on the title's current width, so the title must have its final size before the row is
  // laid out.
  mValue->setPosition(mTitle->getWidth() + 20, 10, false);
}

AboutDialog::AboutDialog(Gui::Object* parent) : Gui::Dialog(parent) {
  // Without an application object the name is empty, and the title and version texts are built
  // without it.
  const std::string applicationName = getApplication() ? getApplication()->getName() : std::string();
  mName = "LMR About Dialog";
  setTitle("About " + applicationName);
  const int titleBar = getTitleBarHeight();
  mLogo = GuiComponents::builtInImage(*this, &Gui::KovaResource::mLmrLogo64);
  if (mLogo) mLogo->resize(kLogoSize, kLogoSize);

  mNoticesContent = std::make_unique<Gui::Object>(this, -1);
  mNoticesArea = std::make_unique<Gui::ScrollingArea>(this, mNoticesContent.get());
  mNoticesLabel.reset(DialogWidgets::makeLabel(mNoticesContent.get(), ComponentNotices::text(),
                                               DialogWidgets::kValueColor));
  // The content takes the full size of the text.
  mNoticesContent->resize(mNoticesLabel->getWidth(), mNoticesLabel->getHeight());

  mVersionLabel.reset(
      DialogWidgets::makeLabel(this, applicationName + " " + kApplicationVersion, DialogWidgets::kValueColor));
  // A missing logo is replaced by its nominal size, so the layout stays the same. With 64 the
  // label starts at titleBar + 84, exactly where a logo drawn from titleBar + 20 ends.
  const int logoHeight = mLogo ? mLogo->getHeight() : kLogoSize;
  mVersionLabel->setPosition(kMargin, titleBar + logoHeight + kMargin, false);
  const int logoWidth = mLogo ? mLogo->getWidth() : kLogoSize;
  // Centres the logo over a wider version label: at a label width of 150 the logo starts at 20 +
  // (150 - 64) / 2 = 63.
  mLogoX = kMargin + std::abs(mVersionLabel->getWidth() - logoWidth) / 2;
  mLogoY = titleBar + kMargin;
  mNoticesArea->setPosition(kMargin + mVersionLabel->getWidth() + kMargin, titleBar + kMargin, false);

  mOkButton.reset(DialogWidgets::makeButton(this, "OK", [this] { accept(); }));
  mOkButton->setActive(true);
  // Comes last because setSize dereferences mNoticesArea and mOkButton.
  resize(740, 400);
}

AboutDialog::~AboutDialog() {
  mOkButton.reset();
  mVersionLabel.reset();
  // The area lets go of its content first.
  mNoticesArea.reset();
  mNoticesLabel.reset();
  mNoticesContent.reset();
}

void AboutDialog::setVisible(bool visible) {
  if (!DialogWidgets::mayChangeVisibility(*this, visible)) return;
  Gui::Dialog::setVisible(visible);
  update();
}

void AboutDialog::setSize(int width, int height) {
  Gui::Dialog::setSize(width, height);
  // The area fills what is right of the version label. With its x at 190 and a dialog 740 wide, it
  // gets 740 - 190 - 20 = 530.
  mNoticesArea->resize(width - mNoticesArea->getX(false) - kMargin,
                       height - getTitleBarHeight() - mOkButton->getHeight() - kNoticesBottomSpace);
  mOkButton->setPosition(width - kOkFromRight, height - kOkFromBottom, false);
}

void AboutDialog::drawBackgroundEvent() {
  Gui::Dialog::drawBackgroundEvent();
  DialogWidgets::drawDarkBody(mWidth, mHeight, getTitleBarHeight());
}

void AboutDialog::drawEvent() {
  if (mLogo) mLogo->drawAt(mLogoX, mLogoY);
}

}  // namespace LMR
