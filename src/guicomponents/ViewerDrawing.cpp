#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "base/ErrorValue.h"
#include "base/FrameTimeline.h"
#include "gui/Font.h"
#include "gui/RedrawRequest.h"
#include "gui/TimerInterface.h"
#include "gui/Window.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/Image.h"
#include "guicomponents/image/ImageContext.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedBind.h"
#include "sefra/ScopedColor.h"
#include "sefra/ScopedMatrix.h"
#include "sefra/ScopedTextureBinding.h"
#include "sefra/Texture.h"

namespace GuiComponents {

namespace {

double clampOffset(double offset, double imageSize, double visible) {
  return std::min(std::max(offset, 0.0), imageSize - visible);
}

void fillViewerGrey(double x0, double y0, double x1, double y1) {
  if (x1 <= x0 || y1 <= y0) return;
  sefra::scoped_color keep;
  sefra::draw::color(0.15, 0.15, 0.15);
  sefra::draw::quad(x0, y0, x1, y1);
}

// The grey of a viewer width x height around a picture from (left, top) to
// (right, bottom), which is opaque and drawn over it: the bands reach a
// pixel into the picture, so that no pixel along its edges is left to
// neither, and software OpenGL shades the picture's pixels once instead of
// twice.
void fillViewerGreyAround(double width, double height, double left, double top, double right, double bottom) {
  const double innerLeft = std::max(left + 1, 0.0);
  const double innerTop = std::max(top + 1, 0.0);
  const double innerRight = std::min(right - 1, width);
  const double innerBottom = std::min(bottom - 1, height);
  if (innerRight <= innerLeft || innerBottom <= innerTop) {
    fillViewerGrey(0, 0, width, height);
    return;
  }
  fillViewerGrey(0, 0, width, innerTop);
  fillViewerGrey(0, innerBottom, width, height);
  fillViewerGrey(0, innerTop, innerLeft, innerBottom);
  fillViewerGrey(innerRight, innerTop, width, innerBottom);
}

}  // namespace

void Viewer::drawEvent() {
  ErrorValue error;
  bool pictureDrawn = false;
  bool readoutShown = false;
  double measuredRate = 0;
  const int channelsBefore = mImage->getChannelCount();
  try {
    takeFrames(measuredRate);
    reportFrameShown();
    const std::shared_ptr<Image> image = mImage;
    if (image->getContext() && image->getContext()->getError().isError) {
      error = image->getContext()->getError();
    } else {
      if (mFitMode) {
        fitNow();
        update();
      }
      if (image->getChannelCount() != channelsBefore) mShaderDirty = true;
      if (mShaderDirty) {
        mShaderDirty = false;
        buildDisplayShader();
      }
      if (!mShaderFailure.empty()) throw ErrorValue("%s", mShaderFailure.c_str());
      drawFrame(*image, measuredRate);
      pictureDrawn = true;
      onDrawOverlays();
      if (mMouseMode == 2) readoutShown = drawPixelReadout();
      onDrawFinished();
    }
  } catch (const ErrorValue& thrown) {
    error = thrown;
  }
  // Without a picture the viewer is grey all over, under any error text.
  if (!pictureDrawn) fillViewerGrey(0, 0, getWidth(), getHeight());
  if (error.isError) drawErrorText(error.message);
  if (readoutShown != mReadoutShown) {
    mReadoutShown = readoutShown;
    if (mWindow) mWindow->setCursorShape(readoutShown ? 5 : 0);
  }
}

Viewer::BoundDisplayProgram::BoundDisplayProgram(Viewer& viewer, sefra::Shader& program, sefra::Texture* picture,
                                                 bool withCalibration)
    : mProgram(&program) {
  viewer.setHookUniforms(program);
  if (picture) mPicture.emplace(*picture, 0, true);
  for (int c = 0; c < 3; ++c) mLuts[c].emplace(viewer.mPreLuts[c], c + 1, viewer.mPreLutsEnabled);
  mLuts[3].emplace(viewer.mLookLut, 4, viewer.mLookLutEnabled);
  mLuts[4].emplace(viewer.mCalibrationLut, 5, withCalibration && viewer.mCalibrationLutEnabled);
}

void Viewer::drawFrame(Image& image, double measuredRate) {
  const double width = getWidth();
  const double height = getHeight();
  const double imageWidth = image.getWidth();
  const double imageHeight = image.getHeight();
  const double displayedWidth = imageWidth * mZoom.x;
  const double displayedHeight = imageHeight * mZoom.y;
  mOffset.x = clampOffset(mOffset.x, imageWidth, width / mZoom.x);
  mOffset.y = clampOffset(mOffset.y, imageHeight, height / mZoom.y);
  const double left = pictureOrigin(width, displayedWidth, mOffset.x, mZoom.x);
  const double top = pictureOrigin(height, displayedHeight, mOffset.y, mZoom.y);
  fillViewerGreyAround(width, height, left, top, left + displayedWidth, top + displayedHeight);
  sefra::scoped_matrix keep;
  sefra::draw::translate(left, top);
  sefra::draw::scale(mZoom.x, mZoom.y);
  sefra::Texture& texture = image.getTexture();
  scaleToFrame(image, texture);
  const BoundDisplayProgram program(*this, mShader, nullptr, true);
  if (mZebraEnabled) {
    Gui::RedrawRequest::requestLive();
    mShader.setUniform("uZebraAnimate", mZebraAnimator.getValue());
    mShader.setUniform("uZebraUpperLimit", mZebraUpperEnabled ? mZebraUpperLimit / 65535.0 : 2.0);
    mShader.setUniform("uZebraLowerLimit", mZebraLowerEnabled ? mZebraLowerLimit / 65535.0 : -2.0);
  }
  texture.render(0, 2, 0, 0);
  onImageDrawn(measuredRate, &image);
}

void Viewer::scaleToFrame(const Image& image, const sefra::Texture& texture) {
  if (texture.getWidth() == image.getWidth() && texture.getHeight() == image.getHeight()) return;
  sefra::draw::scale(static_cast<double>(image.getWidth()) / texture.getWidth(),
                     static_cast<double>(image.getHeight()) / texture.getHeight());
}

// None while a still is held (only the newest waits behind it). Paused: one
// waiting frame per draw. Playing: frames up to the one due by the playback
// clock, with the intervals between frame numbers measured for the playback
// rate. Without a rate the playback thread keeps the time, and every frame it
// sends is shown: one a draw, oldest first, with a draw asked for the next
// while another waits. Taking all that wait, a draw that came late (the loop
// held up at a clip's first frames) passed over the frames that came
// meanwhile; the frame pool holds back a playback that runs ahead of the
// picture instead. While the picture is ahead of the playback clock a draw is
// asked for when the next frame is due, not before: drawing the same picture
// again would show nothing new and take the time of the frames still to
// decode, so the frame queue asks for none meanwhile: a frame decoded ahead
// waits for the viewer's timer. Otherwise the frame queue asks for one when a
// frame comes in, so a playback whose next frame is still on its way draws
// nothing. The timer always fires once started, and its draw lets the queue
// ask again before it looks for frames, so no frame waits unasked.
void Viewer::takeFrames(double& measuredRate) {
  mBaker->readyFramesAskForDraw = true;
  if (mStill) {
    keepNewestBehindStill();
    return;
  }
  const int lastStage = mBaker->getQueueCount() - 2;
  if (!isPlaying()) {
    if (std::shared_ptr<Image> frame = mBaker->fetch(lastStage)) {
      mImage = frame;
      // Another frame may be waiting behind it.
      Gui::RedrawRequest::requestLive();
    }
    return;
  }
  int64_t shown = mImage->getFrameNumber();
  if (mFrameNoOffset < 0) {
    mFrameNoOffset = shown;
    mPlaybackClock.start();
    mLastFrameTime = 0;
    mFrameIntervals.clear();
  }
  const double now = mPlaybackClock.elapsedMilliseconds();
  int64_t due = -1;
  if (mPlaybackRate > 0) {
    if (shown < mFrameNoOffset) {
      while (std::shared_ptr<Image> frame = mBaker->fetch(lastStage)) mImage = frame;
      throw ErrorValue("Inconsistent frame offset (thisImage = %lld < mFrameNoOffset = %lld)",
                       static_cast<long long>(shown), static_cast<long long>(mFrameNoOffset));
    }
    due = static_cast<int64_t>(std::trunc(mPlaybackRate * now / 1000 + 0.5));
    shown -= mFrameNoOffset;
  }
  for (;;) {
    if (due >= 0 && shown >= due) {
      askForFrameDue(shown + 1, now);
      mBaker->readyFramesAskForDraw = false;
      break;
    }
    std::shared_ptr<Image> frame = mBaker->fetch(lastStage);
    if (!frame) break;
    FrameTimeline::mark(FrameTimeline::Stage::kTaken);
    int64_t last = mImage->getFrameNumber();
    mImage = frame;
    const int64_t number = frame->getFrameNumber();
    // One real interval, then a zero for each skipped frame number; never
    // more entries than the buffer holds, however far the number jumps.
    size_t added = 0;
    do {
      mFrameIntervals.push_back(now - mLastFrameTime);
      mLastFrameTime = now;
      ++last;
      ++added;
    } while (last < number && added < mFrameIntervals.capacity());
    double sum = 0;
    for (double interval : mFrameIntervals) sum += interval;
    mPlaybackFps = sum > 0 ? mFrameIntervals.size() * 1000.0 / sum : 0.0;
    if (number < last) {
      mPlaybackClock.start();
      mLastFrameTime = 0;
      mFrameNoOffset = 0;
      mFrameIntervals.clear();
      break;
    }
    if (due < 0) break;
    shown = number;
    if (shown < mFrameNoOffset)
      throw ErrorValue("Inconsistent frame offset (this image %lld, frame offset %lld)", static_cast<long long>(shown),
                       static_cast<long long>(mFrameNoOffset));
    shown -= mFrameNoOffset;
  }
  if (due < 0 && mBaker->hasFrame(lastStage)) Gui::RedrawRequest::requestLive();
  measuredRate = mFrameIntervals.size() > mFrameIntervals.capacity() / 3 ? mPlaybackFps : 0;
}

// The parts a frame's stamp changes (the player's readouts) come after the
// viewer in the window's drawing, so they are drawn in this frame, with the
// picture they describe: the report asks for no frame of its own, which
// would draw the viewer again for nothing.
void Viewer::reportFrameShown() {
  const FrameStamp stamp = mImage->getStamp();
  if (stamp.render == 0 || stamp.render == mReportedRender) return;
  mReportedRender = stamp.render;
  Gui::RedrawRequest::DeferredScope withThisFrame;
  frameShown(stamp);
}

// Frame number (from the playback's first) n is due from (n - 0.5) / rate
// seconds on the playback clock, as takeFrames rounds.
void Viewer::askForFrameDue(int64_t frame, double now) {
  const double dueMilliseconds = (static_cast<double>(frame) - 0.5) * 1000.0 / mPlaybackRate;
  mNextFrameTimer->stop();
  mNextFrameTimer->start(std::max(dueMilliseconds - now, 0.0) / 1000.0);
}

void Viewer::enableTextBlending() { sefra::draw::enableAlphaBlending(); }

void Viewer::drawErrorText(const std::string& message) {
  if (!mFont) return;
  sefra::scoped_attrib blending(sefra::kAttribEnable | sefra::kAttribColorBuffer);
  enableTextBlending();
  std::vector<std::string> lines;
  std::istringstream in(message);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const int step = mFont->getSize() * 3 / 2;
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, mFont->getTextWidth(line));
  const int top = (getHeight() - static_cast<int>(lines.size()) * step) / 2;
  for (size_t i = 0; i < lines.size(); ++i)
    mFont->drawTextWithShadow((getWidth() - widest) / 2, top + static_cast<int>(i) * step, lines[i], 215, 215, 215);
}

}  // namespace GuiComponents
