#include "guicomponents/InfoOverlay.h"

#include <cmath>

#include "gui/KovaResource.h"
#include "gui/Label.h"
#include "gui/Png.h"
#include "gui/RedrawRequest.h"
#include "gui/TimerWindows.h"
#include "gui/Window.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"

namespace GuiComponents {

namespace {

constexpr double kFadeFactor = 0.8;
constexpr double kFadeStepSeconds = 1.0 / 60.0;
constexpr int kLabelPaddingX = 40;
constexpr int kLabelPaddingY = 20;

}  // namespace

InfoOverlay::InfoOverlay(Gui::Object* parent, int layer)
    : Gui::Object(parent, layer),
      mFadeTimer(std::make_unique<Gui::TimerWindows>()),
      mAlive(std::make_shared<InfoOverlay*>(this)) {
  mName = "InfoOverlay";
  if (mWindow) {
    mBackground = mWindow->getGroupWithoutTitleImage();
    mShadow = mWindow->getDialogShadowImage();
  }
  mLabel = std::make_unique<Gui::Label>(this);
  if (mWindow)
    if (auto* resources = dynamic_cast<Gui::KovaResource*>(mWindow->getResource())) mLabel->setFont(resources->mFont12);
  mLabel->setAlignment(Gui::LabelBase::Centre, Gui::LabelBase::Centre);
  // The step runs on the GUI thread, where the overlay is drawn; it marks
  // the window's part changed itself, so that an overlay drawn afresh over
  // a viewer does not make the window draw its still parts anew, and asks
  // for a frame only when the screen can show the change.
  std::weak_ptr<InfoOverlay*> alive = mAlive;
  mFadeTimer->mTimeout.connect([alive, window = mWindow](Gui::TimerInterface*) {
    if (!window) return;
    window->postQuietToGuiThread([alive] {
      if (std::shared_ptr<InfoOverlay*> overlay = alive.lock()) (*overlay)->fadeStep();
    });
  });
}

InfoOverlay::~InfoOverlay() {
  mAlive.reset();
  mFadeTimer.reset();
  mLabel.reset();
}

void InfoOverlay::setText(const std::string& text) { mLabel->setText(text); }

std::string InfoOverlay::getText() const { return mLabel->getText(); }

void InfoOverlay::fitToText() {
  mLabel->adjustSize();
  resize(mLabel->getWidth() + kLabelPaddingX, mLabel->getHeight() + kLabelPaddingY);
}

void InfoOverlay::centerIn(Gui::Object& control) { placeIn(control, 0, 0); }

void InfoOverlay::placeIn(Gui::Object& control, int dx, int dy) {
  const int parentX = mParent ? mParent->getX(true) : 0;
  const int parentY = mParent ? mParent->getY(true) : 0;
  setPosition((control.getWidth() - getWidth()) / 2 + control.getX(true) - parentX + dx,
              (control.getHeight() - getHeight()) / 2 + control.getY(true) - parentY + dy, false);
}

void InfoOverlay::fade(double seconds) {
  mFadeTimer->stop();
  mFadeTimer->start(seconds);
}

// The fade's last steps dim the overlay by less than a level of an 8-bit
// screen: a frame for each of them, with the viewer under it drawn again,
// would show nothing new.
void InfoOverlay::fadeStep() {
  const long shownLevel = std::lround(mOpacity * 255.0);
  mOpacity *= kFadeFactor;
  if (mOpacity > 1e-6) {
    mFadeTimer->stop();
    mFadeTimer->start(kFadeStepSeconds);
  } else {
    setVisible(false);
  }
  if (isVisible() && std::lround(mOpacity * 255.0) == shownLevel) return;
  if (mWindow) mWindow->partChanged(*this);
  update();
  Gui::RedrawRequest::request();
}

void InfoOverlay::setVisible(bool visible) {
  if (visible) mOpacity = 1.0;
  Gui::Object::setVisible(visible);
}

void InfoOverlay::setSize(int width, int height) {
  Gui::Object::setSize(width, height);
  mLabel->setPosition((width - mLabel->getWidth()) / 2, (height - mLabel->getHeight()) / 2, false);
}

float InfoOverlay::getDrawingOpacity() const {
  return static_cast<float>(mOpacity) * Gui::Object::getDrawingOpacity();
}

void InfoOverlay::drawBackgroundEvent() {
  Gui::Object::drawBackgroundEvent();
  sefra::draw::saveAttributes(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  sefra::draw::enableAlphaBlending();
  sefra::draw::color(1.0, 1.0, 1.0, mOpacity);
  if (mShadow && mShadow->isValid())
    mShadow->drawNinePatch(-40, -40, getWidth() + 80, getHeight() + 80, 0, 0, mShadow->getWidth(),
                           mShadow->getHeight(), 40, 40, 40, 40);
  if (mBackground && mBackground->isValid())
    mBackground->drawNinePatch(0, 0, getWidth(), getHeight(), 0, 0, mBackground->getWidth(),
                               mBackground->getHeight(), 3, 3, 3, 3);
}

void InfoOverlay::drawChildrenEvent() {
  Gui::Object::drawChildrenEvent();
  sefra::draw::restoreAttributes();
}

}  // namespace GuiComponents
