/*
 * Draws a group of children through an offscreen texture so that one opacity applies to them all,
 * and lets the user fade and drag that group. The background event binds and clears the texture's
 * frame buffer; the children event, which must follow it, unbinds the buffer and draws the texture
 * through the opacity shader. Resizing replaces the texture, while mFade, changed by keys,
 * supplies the opacity. A drag runs from a press on a tab through moves to the release, tied
 * together by mPressed and mPressPosition.
 */
#include "guicomponents/Panel.h"

#include <algorithm>
#include <cmath>

#include "base/ErrorValue.h"
#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Tab.h"
#include "sefra/Draw.h"
#include "sefra/FrameBuffer.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedBind.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"

namespace GuiComponents {

namespace {

constexpr int kPanelLayer = 100;
constexpr double kDragThreshold = 100.0;
constexpr double kFadeStep = 0.1;
constexpr double kMostFade = 0.6;

// Every pixel a child covered gets the panel's opacity, every other pixel
// stays transparent; colours pass unchanged.
const char* const kOpacityShader =
    "uniform sampler2DRect uOffscreen;uniform float uOpacity;void main(){vec4 pixel = "
    "texture2DRect(uOffscreen, gl_TexCoord[0].st).rgba;pixel.a = (1.0 - step(1.0, 1.0 - pixel.a)) * "
    "uOpacity;gl_FragColor = pixel;}";

}  // namespace

Panel::Panel(Gui::Object* parent)
    : Gui::Object(parent, kPanelLayer), mOffscreen(getGpu()), mOpacityShader(getGpu()) {
  mName = "Panel";
  ErrorValue built = mOpacityShader.apply("", "", kOpacityShader);
  if (built.isError) {
    built.append("Panel creation failed.");
    throw built;
  }
  // A uniform is set on the bound program, hence the temporary bind; the value 0 selects texture
  // unit 0 and stays with the program for later draws.
  sefra::scoped_bind bound(&mOpacityShader);
  mOpacityShader.setUniform("uOffscreen", 0);
}

Panel::~Panel() = default;

void Panel::setSize(int width, int height) {
  // Compared before the base class takes the new size, so an unchanged size keeps its texture; an
  // empty size keeps the old one too.
  if ((width != mWidth || height != mHeight) && width > 0 && height > 0) replaceOffscreen(width, height);
  Gui::Object::setSize(width, height);
}

void Panel::replaceOffscreen(int width, int height) {
  mOffscreen = sefra::Texture(getGpu());
  sefraTextureInternalFormat internalFormat;
  internalFormat.choose(4, 8);
  sefraTextureExternalFormat externalFormat;
  externalFormat.choose(4, 8);
  // A texture that cannot be made leaves the panel drawing its children
  // straight into the window.
  mOffscreen.create(width, height, internalFormat, externalFormat, sefra::kTextureRectangle, sefra::kFilterLinear,
                    sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge);
}

int Panel::getWindowRect(int& x, int& y, int& width, int& height) const {
  x = 0;
  y = 0;
  width = mWidth;
  height = mHeight;
  return 0;
}

double Panel::getOpacity() const { return std::clamp(1.0 - mFade, 0.0, 1.0); }

void Panel::drawBackgroundEvent() {
  Gui::Object::drawBackgroundEvent();
  if (!mOffscreen.isCreated()) return;
  mOffscreen.getFrameBuffer(true)->bind(0);
  // Alpha 0 marks a pixel no child covered, which the shader leaves transparent; without the
  // clear, children drawn in an earlier frame would still show.
  sefra::draw::clear(0.0f, 0.0f, 0.0f, 0.0f);
}

void Panel::drawChildrenEvent() {
  Gui::Object::drawChildrenEvent();
  if (!mOffscreen.isCreated()) return;
  // Unbound before compositing, so that the texture is not drawn into itself.
  mOffscreen.getFrameBuffer(true)->unbind();
  sefra::scoped_attrib attributes(sefra::kAttribColorBuffer | sefra::kAttribCurrent);
  sefra::draw::enableAlphaBlending();
  sefra::scoped_bind shader(&mOpacityShader);
  mOpacityShader.setUniform("uOpacity", static_cast<float>(getOpacity()));
  mOffscreen.render(0, 0, 0, 0);
}

bool Panel::contains(int x, int y, bool inclusive) const {
  const int left = getX(true);
  const int top = getY(true);
  const int right = left + mWidth;
  const int bottom = top + mHeight;
  if (x < left || y < top) return false;
  return inclusive ? (x <= right && y <= bottom) : (x < right && y < bottom);
}

void Panel::mousePressEvent(Gui::MouseEvent& event) {
  Gui::Object::mousePressEvent(event);
  if (!contains(event.getX(), event.getY(), true)) return;
  const auto participants = event.getParticipants();
  if (participants.size() == 1 && dynamic_cast<Gui::Tab*>(participants.front())) {
    mPressPosition = event.getPosition();
    mPressed = true;
    mDragging = false;
  }
  event.addParticipant(this);
  event.accept();
}

void Panel::mouseMoveEvent(Gui::MouseEvent& event) {
  Gui::Object::mouseMoveEvent(event);
  if (!isVisible() || !mPressed) return;
  const int dx = event.getX() - mPressPosition.x;
  const int dy = event.getY() - mPressPosition.y;
  // Offsets of 60 and 80 give exactly 100 and do not yet drag; 61 and 80 do. Once dragging, the
  // smallest move counts.
  if (mDragging || std::sqrt(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx) > kDragThreshold) {
    moveBy(dx, dy);
    // The next offset is measured from here; measured from the press point, it would add the
    // distance already moved again.
    mPressPosition = event.getPosition();
    mDragging = true;
  }
  event.addParticipant(this);
  event.accept();
  update();
}

void Panel::mouseReleaseEvent(Gui::MouseEvent& event) {
  Gui::Object::mouseReleaseEvent(event);
  if (!mPressed) return;
  // Cleared before the bounds test, so that a release outside the panel ends the drag as well.
  mPressed = false;
  if (!contains(event.getX(), event.getY(), true)) return;
  event.addParticipant(this);
  event.accept();
}

void Panel::keyPressEvent(Gui::KeyEvent& event) {
  Gui::Object::keyPressEvent(event);
  if (!isVisible() || !contains(event.getX(), event.getY(), false)) return;
  const char key = static_cast<char>(event.getKey().code);
  if (key == '-') {
    mFade += kFadeStep;
  } else if (key == '+') {
    mFade -= kFadeStep;
  } else {
    return;
  }
  event.addParticipant(this);
  event.accept();
  // From no fade, six '-' presses reach 0.6, an opacity of 0.4; a seventh is cut back to 0.6 but
  // still accepted.
  mFade = std::max(std::min(mFade, kMostFade), 0.0);
  update();
}

}  // namespace GuiComponents
