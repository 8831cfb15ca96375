/*
 * Places one picture in a control by zoom and pan, converts between control and image positions,
 * and decides which frame is current. mZoom and mOffset are the shared state: the mouse handlers
 * and zoom methods change them, and pictureOrigin turns them into the position that both
 * conversions use. Setters that alter the display program only mark it dirty, while those that
 * move the picture ask for a redraw. A held still takes the place of the queue's frames until
 * releaseStill, which swaps in the newest one gathered meanwhile.
 */
#include "guicomponents/Viewer.h"

#include <cmath>

#include "base/ErrorValue.h"
#include "gui/MouseEvent.h"
#include "gui/RedrawRequest.h"
#include "gui/TimerWindows.h"
#include "gui/Window.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "sefra/FrameBuffer.h"
#include "sefra/ScopedBind.h"
#include "sefra/ScopedMatrix.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"

namespace GuiComponents {

namespace {

// Tells a zoom that equals the fit or a step from one beside it, despite rounding.
constexpr double kEpsilon = 1e-6;
constexpr double kMaximumZoom = 9.0;
constexpr double kMinimumZoom = 0.05;

// Gives mImage an object to point to before the first frame, so methods need no null check and ask
// hasTexture instead.
std::shared_ptr<Image> emptyFrame(sefra::Gpu* gpu) {
  std::shared_ptr<void> none;
  return std::make_shared<TextureImage>(gpu, none);
}

}  // namespace

double Viewer::pictureOrigin(double size, double displayed, double offset, double zoom) {
  // A picture 400 wide in a control of 800 starts at 200. One shown 1600 wide at zoom 2 with an
  // offset of 100 starts at -200, as the offset counts image pixels.
  return std::round(size >= displayed ? (size - displayed) * 0.5 : -(offset * zoom));
}

namespace {

// Control-local position to image pixel along one axis; false outside the
// centred picture.
bool toImageAxis(double& value, double size, double displayed, double offset, double zoom) {
  // Leaves the value in zoomed pixels; the caller still divides by the zoom. When the picture is
  // larger than the control, every position passes.
  value -= Viewer::pictureOrigin(size, displayed, offset, zoom);
  return size < displayed || (value >= 0 && value < displayed);
}

// The reverse of toImageAxis, but it applies the zoom itself. A centred picture refuses positions
// at or past its far edge.
bool toScreenAxis(double& value, double size, double displayed, double offset, double zoom) {
  value *= zoom;
  if (size >= displayed && value >= displayed) return false;
  value += Viewer::pictureOrigin(size, displayed, offset, zoom);
  return true;
}

}  // namespace

Viewer::Viewer(Gui::Object* parent, QBaker* baker)
    : Gui::Control(parent, -1),
      mBaker(baker),
      mImage(emptyFrame(parent->getGpu())),
      mPreLuts{sefra1DLUT(parent->getGpu()), sefra1DLUT(parent->getGpu()), sefra1DLUT(parent->getGpu())},
      mLookLut(parent->getGpu()),
      mCalibrationLut(parent->getGpu()),
      mShader(parent->getGpu()),
      mFrameIntervals(600) {
  mName = "Viewer";
  if (mWindow) mFont = mWindow->getDefaultFont();
  mZebraAnimator.create(0, 8, 0.25, true);
  setClipping(true);
  // Virtual calls made during this constructor reach Viewer's own versions, so a program built
  // here cannot contain a subclass's hook code; that takes a later rebuild.
  buildDisplayShader();
  mPlaybackClock.start();
  mNextFrameTimer = std::make_unique<Gui::TimerWindows>();
  mNextFrameTimer->mTimeout.connect([](Gui::TimerInterface*) { Gui::RedrawRequest::requestLive(); });
}

Viewer::~Viewer() = default;

bool Viewer::hasTexture() {
  try {
    return mImage->getTexture().isCreated();
  } catch (const ErrorValue&) {
    return false;
  }
}

sefra::Texture& Viewer::getTexture() { return mImage->getTexture(); }

double Viewer::getFitZoom() {
  try {
    if (!mImage->getTexture().isCreated()) return 1.0;
    const int width = mImage->getWidth();
    const int height = mImage->getHeight();
    if (width < 1 || height < 1) return 1.0;
    // Fits the width first and falls back to the height if that overflows. In a control of 800 x
    // 600, a 1000 x 1000 image gets 0.8, would be 800 high, and so ends at 0.6.
    double z = static_cast<double>(getWidth()) / width;
    if (height * z > getHeight()) z = static_cast<double>(getHeight()) / height;
    return z;
  } catch (...) {
    return 1.0;
  }
}

void Viewer::setZoom(double z, bool free) {
  // A free zoom skips the limits and leaves fit mode, even if it happens to equal the fit.
  if (free) {
    mFitMode = false;
  } else {
    const double fit = getFitZoom();
    if (z > kMaximumZoom) {
      z = kMaximumZoom;
    } else if (z < kMinimumZoom && z < fit) {
      z = kMinimumZoom;
    }
    // Landing on the fit by stepping also turns fit mode on, so later resizes keep fitting.
    mFitMode = std::fabs(z - fit) < kEpsilon;
  }
  const double width = getWidth();
  const double height = getHeight();
  // Keeps the image point at the control's centre in place, so it needs the old mZoom and must run
  // before that is replaced. For a width of 800 going from zoom 1 to 2, the offset grows by (800 -
  // 400) / 2 = 200: the centre was at offset + 400 and is now at offset + 200 + 200.
  mOffset.x += (width / mZoom.x - width / z) * 0.5;
  mOffset.y += (height / mZoom.y - height / (mZoom.y * z / mZoom.x)) * 0.5;
  mZoom = Gui::Xy<double>(z, z);
  zoomChanged(mZoom);
  update();
}

void Viewer::zoomIn() {
  const double step = mZoom.x < 1 ? 0.1 : 1.0;
  mFitMode = false;
  // Goes to the next multiple of the step: 0.43 becomes 0.5. The epsilon pushes a zoom already on
  // a step past it, so 0.5 becomes 0.6 and does not stay.
  setZoom(std::ceil((mZoom.x + kEpsilon) * (1 / step)) / (1 / step), false);
}

void Viewer::zoomOut() {
  // Exactly 1 takes the fine step here, giving 0.9, whereas zoomIn takes the coarse one from there
  // and gives 2.
  const double step = mZoom.x <= 1 ? 0.1 : 1.0;
  mFitMode = false;
  setZoom(std::floor((mZoom.x - kEpsilon) * (1 / step)) / (1 / step), false);
}

void Viewer::zoomOneToOne() { setZoom(1.0, true); }

// The fit is a mode the user chose: a control too small for the smallest
// zoom shows the picture at that zoom and goes on fitting when it grows.
void Viewer::fitNow() {
  const double z = getFitZoom();
  mOffset = Gui::Xy<double>(0, 0);
  setZoom(static_cast<float>(z), false);
  // Comes after setZoom, which works the flag out anew and clears it when a limit kept the zoom
  // away from the fit.
  mFitMode = true;
}

void Viewer::zoomToFit() {
  fitNow();
  update();
}

void Viewer::setSize(int width, int height) {
  // The base class goes first, as the fit and the limits below are worked out from the new size.
  Gui::Control::setSize(width, height);
  if (mFitMode) {
    fitNow();
    update();
  } else {
    // The same zoom again leaves the offset alone, but applies the limits, checks for the fit and
    // raises zoomChanged. A free zoom beyond the limits is therefore pulled back by a resize.
    setZoom(mZoom.x, false);
  }
}

void Viewer::setOffset(double x, double y) {
  mOffset = Gui::Xy<double>(x, y);
  update();
}

void Viewer::setMouseMode(int mode) {
  mMouseMode = mode;
  update();
}

void Viewer::setChannelMode(int mode) {
  if (mode == mChannelMode) return;
  mChannelMode = mode;
  markDirty();
}

void Viewer::setPreLuts(sefra1DLUT red, sefra1DLUT green, sefra1DLUT blue) {
  const sefra1DLUT* given[3] = {&red, &green, &blue};
  bool other = false;
  for (int c = 0; c < 3; ++c) {
    // Compared before the assignment below, which would make the names equal.
    other = other || given[c]->getUniformName() != mPreLuts[c].getUniformName();
    mPreLuts[c] = *given[c];
  }
  // While the LUTs are off no rebuild is needed, since switching them on marks the program dirty
  // anyway.
  if (mPreLutsEnabled && other) markDirty();
  update();
}

void Viewer::setLookLut(sefra3DLUT lut) {
  const bool other = !sameProgramLut(lut, mLookLut);
  mLookLut = lut;
  if (mLookLutEnabled && other) markDirty();
  update();
}

void Viewer::setCalibrationLut(sefra3DLUT lut) {
  const bool other = !sameProgramLut(lut, mCalibrationLut);
  mCalibrationLut = lut;
  if (mCalibrationLutEnabled && other) markDirty();
  update();
}

bool Viewer::sameProgramLut(const sefra3DLUT& a, const sefra3DLUT& b) {
  // The lattice size counts as well as the name: a LUT of another size needs another program even
  // under the same name.
  return a.getUniformName() == b.getUniformName() && a.getLatticeSize() == b.getLatticeSize();
}

void Viewer::setPreLutsEnabled(bool enabled) {
  if (enabled == mPreLutsEnabled) return;
  mPreLutsEnabled = enabled;
  markDirty();
}

void Viewer::setLookLutEnabled(bool enabled) {
  if (enabled == mLookLutEnabled) return;
  mLookLutEnabled = enabled;
  markDirty();
}

void Viewer::setCalibrationLutEnabled(bool enabled) {
  if (enabled == mCalibrationLutEnabled) return;
  mCalibrationLutEnabled = enabled;
  markDirty();
}

void Viewer::setZebraEnabled(bool enabled) {
  if (enabled == mZebraEnabled) return;
  mZebraEnabled = enabled;
  markDirty();
}

void Viewer::markDirty() { mShaderDirty = true; }
// The default hooks add no code, uniforms or drawing, so a subclass overrides just those it needs.
std::string Viewer::getGlslDeclarations() { return std::string(); }
void Viewer::setHookUniforms(sefra::Shader&) {}
std::string Viewer::getPostPreLutCode(const std::string&) { return std::string(); }
std::string Viewer::getPre3dLutCode(const std::string&) { return std::string(); }
std::string Viewer::getPostLookLutCode(const std::string&) { return std::string(); }
void Viewer::onImageDrawn(double, Image*) {}
void Viewer::onDrawOverlays() {}
void Viewer::onDrawFinished() {}

// Takes a control-local point and changes it only on success. With a control 1000 wide and an
// image of 400 at zoom 2, the picture starts at 100, so x = 301 gives 201 / 2, floored to pixel
// 100.
bool Viewer::screenToImage(Gui::Xy<int>& point) {
  if (!hasTexture()) return false;
  double x = point.x;
  double y = point.y;
  if (!toImageAxis(x, getWidth(), mImage->getWidth() * mZoom.x, mOffset.x, mZoom.x)) return false;
  if (!toImageAxis(y, getHeight(), mImage->getHeight() * mZoom.y, mOffset.y, mZoom.y)) return false;
  point = Gui::Xy<int>(static_cast<int>(std::floor(x / mZoom.x)), static_cast<int>(std::floor(y / mZoom.y)));
  return true;
}

bool Viewer::imageToScreen(Gui::Xy<double>& point) {
  if (!hasTexture()) return false;
  double x = point.x;
  double y = point.y;
  if (!toScreenAxis(x, getWidth(), mImage->getWidth() * mZoom.x, mOffset.x, mZoom.x)) return false;
  if (!toScreenAxis(y, getHeight(), mImage->getHeight() * mZoom.y, mOffset.y, mZoom.y)) return false;
  point = Gui::Xy<double>(x, y);
  return true;
}

QBaker* Viewer::setPlaybackRate(double fps) {
  mPlaybackRate = fps;
  mFrameNoOffset = -1;
  // Room for ten seconds of frames at a given rate, 240 at 24 fps, or a fixed 600 without one.
  const size_t entries = fps > 0 ? static_cast<size_t>(fps * 10) : 600;
  if (mFrameIntervals.capacity() < entries) mFrameIntervals.set_capacity(entries);
  mFrameIntervals.resize(entries, 0.0);
  mBaker->keepLatest = fps <= 0;
  return mBaker;
}

// The display program follows the picture's channel count, which the draw
// compares only with frames it takes itself.
void Viewer::holdStill(std::shared_ptr<Image> still) {
  // Refused because mImage is dereferenced without null checks.
  if (!still) throw ErrorValue("Viewer::holdStill needs an image");
  mStill = still;
  mImage = std::move(still);
  mShaderDirty = true;
  update();
}

bool Viewer::releaseStill() {
  if (!mStill) return false;
  // Collects what is still queued first, so the newest frame is the one to appear. If none came,
  // mImage goes on showing the former still.
  keepNewestBehindStill();
  mStill.reset();
  update();
  if (!mNewestBehindStill) return false;
  mImage = std::move(mNewestBehindStill);
  mNewestBehindStill.reset();
  mShaderDirty = true;
  return true;
}

// The frames come from a pool of their producer's: those a still keeps from
// the screen go back to it, or the producer would wait for them for good.
void Viewer::keepNewestBehindStill() {
  // Empties the stage until fetch returns null. Each frame taken replaces the one before it, whose
  // reference is dropped at once.
  const int lastStage = mBaker->getQueueCount() - 2;
  while (std::shared_ptr<Image> frame = mBaker->fetch(lastStage)) mNewestBehindStill = std::move(frame);
}

void Viewer::mousePressEvent(Gui::MouseEvent& event) {
  Gui::Control::mousePressEvent(event);
  const int ax = getX(true);
  const int ay = getY(true);
  const int x = event.getX();
  const int y = event.getY();
  if (x < ax || x > ax + getWidth() || y < ay || y > ay + getHeight()) return;
  event.accept();
  event.addParticipant(this);
  const bool shiftAlone = mWindow && mWindow->getKeyboardModifiers() == 1;
  if (mMouseMode == 1 || shiftAlone) {
    mDragging = true;
    mDragStartOffset = mOffset;
    mDragStartMouse = Gui::Xy<int>(x, y);
  } else if (mMouseMode == 2) {
    // Event positions are mapped to the control first, as screenToImage expects; a click beside a
    // centred picture picks nothing.
    Gui::Xy<int> pixel(mapToLocalX(x), mapToLocalY(y));
    if (screenToImage(pixel)) pixelPicked(pixel.x, pixel.y, event.getButton());
  }
  mFrameIntervals.clear();
}

void Viewer::mouseMoveEvent(Gui::MouseEvent& event) {
  Gui::Control::mouseMoveEvent(event);
  const int x = event.getX();
  const int y = event.getY();
  // Tested before the bounds, so a drag goes on when the pointer leaves the control.
  if (mDragging) {
    event.accept();
    event.addParticipant(this);
    // Measured from the start of the drag and not from the last move, so truncation does not add
    // up. At zoom 2, a move of 5 screen pixels shifts the offset by 2 whole image pixels.
    mOffset.y = mDragStartOffset.y - std::trunc((y - mDragStartMouse.y) / mZoom.y);
    mOffset.x = mDragStartOffset.x - std::trunc((x - mDragStartMouse.x) / mZoom.x);
    update();
    return;
  }
  const int ax = getX(true);
  const int ay = getY(true);
  const bool inside = x >= ax && x < ax + getWidth() && y >= ay && y < ay + getHeight();
  // The second case redraws once the pointer has left, so that a readout still on screen can go
  // away.
  if ((inside && mMouseMode == 2) || (!inside && mReadoutShown)) update();
}

void Viewer::mouseReleaseEvent(Gui::MouseEvent& event) {
  Gui::Control::mouseReleaseEvent(event);
  mDragging = false;
}

void Viewer::mouseWheelEvent(Gui::MouseEvent& event) {
  Gui::Control::mouseWheelEvent(event);
  const int ax = getX(true);
  const int ay = getY(true);
  const int x = event.getX();
  const int y = event.getY();
  if (x < ax || x >= ax + getWidth() || y < ay || y >= ay + getHeight()) return;
  event.addParticipant(this);
  event.accept();
  const Gui::Xy<double> delta = event.getWheelDelta();
  // Dividing by the zoom keeps the pan equal on screen: a delta of 10 is 50 screen pixels, which
  // is 25 image pixels at zoom 2.
  mOffset.x -= delta.x / mZoom.x * 5;
  mOffset.y -= delta.y / mZoom.y * 5;
  update();
}

sefra::Texture Viewer::renderTo() {
  if (!hasTexture()) throw ErrorValue("No image loaded for rendering!");
  sefra::Texture& source = mImage->getTexture();
  sefra::Texture target(mGpu);
  const ErrorValue made = target.createLike(mImage->getWidth(), mImage->getHeight(), source);
  // createLike reports failure by its return value, so it is turned into an exception here.
  if (made.isError) throw made;
  {
    // The block releases the program, the matrix and the frame buffer, in that order, before the
    // target is handed out.
    sefra::scoped_bind into(target.getFrameBuffer(false));
    sefra::scoped_matrix keep;
    scaleToFrame(*mImage, source);
    const BoundDisplayProgram program(*this, mShader, &source, true);
    source.render(-1, 0, 0, 0);
  }
  return target;
}

}  // namespace GuiComponents
