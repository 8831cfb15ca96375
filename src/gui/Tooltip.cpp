#include "gui/Tooltip.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "gui/Font.h"
#include "gui/MouseEvent.h"
#include "gui/Png.h"
#include "gui/TextLines.h"
#include "gui/TimerWindows.h"
#include "gui/Window.h"

namespace Gui {

namespace {

constexpr double kMinimumDelay = 0.1;
constexpr int kPadding = 16;
constexpr int kGapAboveControl = 8;
constexpr int kTextTop = 7;
constexpr int kTextGrey = 215;
// The bubble is the image's upper part, the pointer a patch below it.
constexpr int kBubbleWidth = 27;
constexpr int kBubbleHeight = 16;
constexpr int kBubbleBorder = 3;
constexpr int kPointerX = 8;
constexpr int kPointerWidth = 11;
constexpr int kPointerHeight = 6;

}  // namespace

// Shared between the tooltip and a timeout on its way to the GUI thread. The
// owner is read only on the GUI thread, where the tooltip is also destroyed;
// each hide starts a new generation, so a timeout that fired before it is
// dropped.
struct Tooltip::Arming {
  explicit Arming(Tooltip* tooltip) : owner(tooltip) {}

  Tooltip* owner;
  std::atomic<unsigned> generation{0};
};

Tooltip::Tooltip(Object* control)
    : Object(control, -1),
      mFont(getWindow()->getDefaultFont()),
      mImage(getWindow()->getTooltipImage()),
      mTimer(std::make_unique<TimerWindows>()),
      mArming(std::make_shared<Arming>(this)) {
  mName = "Tooltip";
  Window* window = getWindow();
  std::weak_ptr<Arming> arming = mArming;
  // Runs on the timer's thread: it touches nothing of the tooltip itself.
  mTimer->mTimeout.connect([window, arming](TimerInterface*) {
    const std::shared_ptr<Arming> fired = arming.lock();
    if (!fired) return;
    const unsigned generation = fired->generation.load();
    window->postToGuiThread([arming, generation] {
      const std::shared_ptr<Arming> current = arming.lock();
      if (current && current->generation.load() == generation) current->owner->onTimeout();
    });
  });
  window->addOverlay(this);
}

Tooltip::~Tooltip() {
  mTimer->stop();
  mShown = false;
  if (getWindow()->getTooltip() == this) getWindow()->setTooltip(nullptr);
  // Waits for a timeout being delivered at this moment.
  mTimer.reset();
  mArming.reset();
  getWindow()->removeOverlay(this);
}

void Tooltip::setText(const std::string& text) {
  mText = text;
  update();
}

void Tooltip::setDelay(double seconds) { mDelay = std::max(seconds, kMinimumDelay); }

void Tooltip::setVisible(bool visible) {
  Window* window = getWindow();
  if (visible) {
    window->setTooltip(this);
    return;
  }
  mTimer->stop();
  ++mArming->generation;
  mShown = false;
  if (window->getTooltip() == this) window->setTooltip(nullptr);
}

void Tooltip::onTimeout() {
  mShown = true;
  getWindow()->setTooltip(this);
  update();
}

void Tooltip::mouseMoveEvent(MouseEvent& event) {
  Object::mouseMoveEvent(event);
  if (isOnObject(mParent, event.getX(), event.getY())) {
    mTimer->start(mDelay);
    getWindow()->setTooltip(this);
    return;
  }
  if (mShown) update();
  setVisible(false);
}

void Tooltip::drawOverlayEvent() {
  if (!mShown || !mFont || !mImage || !mImage->isValid()) return;
  const std::vector<std::string> lines = splitLines(mText);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, mFont->getTextWidth(line));
  const int boxWidth = widest + kPadding;
  const int size = mFont->getSize();
  const int lineStep = 3 * size / 2;
  const int boxHeight = size + kPadding + lineStep * (static_cast<int>(lines.size()) - 1);
  const int centre = mParent->getX(true) + mParent->getWidth() / 2;
  const int top = mParent->getY(true) - kGapAboveControl;
  const int boxLeft = std::min(std::max(centre - boxWidth / 2, 0), getWindow()->getWidth() - boxWidth);
  const int boxTop = top - boxHeight;
  mImage->drawNinePatch(boxLeft, boxTop, boxWidth, boxHeight, 0, 0, kBubbleWidth, kBubbleHeight, kBubbleBorder,
                        kBubbleBorder, kBubbleBorder, kBubbleBorder);
  mImage->drawPartAt(centre - kPointerWidth / 2, top - 1, kPointerX, kBubbleHeight, kPointerWidth, kPointerHeight);
  int y = boxTop + kTextTop;
  for (const std::string& line : lines) {
    mFont->drawTextWithShadow(boxLeft + (boxWidth - mFont->getTextWidth(line)) / 2, y, line, kTextGrey, kTextGrey,
                              kTextGrey);
    y += lineStep;
  }
}

}  // namespace Gui
