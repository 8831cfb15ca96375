#include "guicomponents/InfoOverlay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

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
constexpr int kShadowReach = 40;

// The length of the UTF-8 character that starts at byte at.
size_t characterLength(const std::string& text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

// The longest start of a word that fits: up to its last '/' that fits, else
// as many whole characters as fit, never less than one.
size_t fittingStart(const std::string& word, int room, const std::function<int(const std::string&)>& width) {
  size_t fits = characterLength(word, 0);
  size_t slash = 0;
  for (size_t end = fits; end < word.size() && width(word.substr(0, end + characterLength(word, end))) <= room;) {
    end += characterLength(word, end);
    fits = end;
    if (word[end - 1] == '/') slash = end;
  }
  return slash != 0 && fits < word.size() ? slash : fits;
}

// One line broken into lines no wider than room.
std::string wrapLine(const std::string& line, int room, const std::function<int(const std::string&)>& width) {
  std::string wrapped;
  std::string current;
  std::istringstream words(line);
  std::string word;
  const auto endLine = [&] {
    if (!wrapped.empty()) wrapped += '\n';
    wrapped += current;
    current.clear();
  };
  while (words >> word) {
    if (!current.empty() && width(current + ' ' + word) <= room) {
      current += ' ' + word;
      continue;
    }
    if (!current.empty()) endLine();
    while (width(word) > room) {
      const size_t start = fittingStart(word, room, width);
      current = word.substr(0, start);
      endLine();
      word.erase(0, start);
    }
    current = word;
  }
  endLine();
  return wrapped;
}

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

void InfoOverlay::fitToText(const std::string& text, int maxWidth) {
  const int room = std::max(maxWidth - kLabelPaddingX, 1);
  const auto width = [this](const std::string& line) { return mLabel->getTextWidth(line); };
  std::string wrapped;
  std::istringstream lines(text);
  std::string line;
  for (bool first = true; std::getline(lines, line); first = false) {
    if (!first) wrapped += '\n';
    wrapped += width(line) <= room ? line : wrapLine(line, room, width);
  }
  mLabel->setText(wrapped);
  fitToText();
}

void InfoOverlay::centerIn(Gui::Object& control) { placeIn(control, 0, 0); }

void InfoOverlay::placeIn(Gui::Object& control, int dx, int dy) {
  const int parentX = mParent ? mParent->getX(true) : 0;
  const int parentY = mParent ? mParent->getY(true) : 0;
  setPosition((control.getWidth() - getWidth()) / 2 + control.getX(true) - parentX + dx,
              (control.getHeight() - getHeight()) / 2 + control.getY(true) - parentY + dy, false);
}

void InfoOverlay::fade(double seconds) {
  mHeld = false;
  mFadeTimer->stop();
  mFadeTimer->start(seconds);
}

void InfoOverlay::hold() {
  mHeld = true;
  mFadeTimer->stop();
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
  if (!mFramesFollow || !mFramesFollow()) Gui::RedrawRequest::request();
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

int InfoOverlay::getShadowReach() const { return kShadowReach; }

void InfoOverlay::drawBackgroundEvent() {
  Gui::Object::drawBackgroundEvent();
  sefra::draw::saveAttributes(sefra::kAttribCurrent | sefra::kAttribColorBuffer);
  sefra::draw::enableAlphaBlending();
  sefra::draw::color(1.0, 1.0, 1.0, mOpacity);
  if (mShadow && mShadow->isValid())
    mShadow->drawNinePatch(-kShadowReach, -kShadowReach, getWidth() + 2 * kShadowReach, getHeight() + 2 * kShadowReach,
                           0, 0, mShadow->getWidth(), mShadow->getHeight(), kShadowReach, kShadowReach, kShadowReach,
                           kShadowReach);
  if (mBackground && mBackground->isValid())
    mBackground->drawNinePatch(0, 0, getWidth(), getHeight(), 0, 0, mBackground->getWidth(),
                               mBackground->getHeight(), 3, 3, 3, 3);
}

void InfoOverlay::drawChildrenEvent() {
  Gui::Object::drawChildrenEvent();
  sefra::draw::restoreAttributes();
}

}  // namespace GuiComponents
