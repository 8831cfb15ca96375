#include "app/viewer/Viewer.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <utility>
#include <vector>

#include "app/look/HelperFiles.h"
#include "app/look/ReferenceImageDecode.h"
#include "app/playback/ClipFrameRenderer.h"
#include "app/playback/PlaybackResources.h"
#include "app/playback/PlaybackThread.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "clips/reader/ClipImage.h"
#include "gui/Application.h"
#include "gui/GuiMessageBox.h"
#include "gui/Window.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/KovaRawHeader.h"
#include "platform/ExecutablePath.h"
#include "sefra/GlTurn.h"

namespace LMR {

namespace {

constexpr double kMaximumZoom = 9.0;
constexpr double kMinimumZoom = 0.1;
constexpr double kFitTolerance = 1e-6;
// The reduction's box stays small enough for its exact mean.
constexpr int kMaximumReduction = 16;

}  // namespace

Viewer::Viewer(Gui::Object* parent, PlaybackResources& playback, ThreadPool* threadPool,
               ReferenceDecodeSource takeReferenceDecode, bool showReferenceImage)
    : GuiComponents::Viewer(parent, playback.getFramePipeline()),
      playback(playback),
      threadPool(threadPool),
      takeReferenceDecode(std::move(takeReferenceDecode)),
      magnifierTexture(parent->getGpu()),
      valueTexture(parent->getGpu()),
      sourceTexture(parent->getGpu()),
      applicationProgram(parent->getGpu()) {
  mName = "LMR Viewer";
  if (showReferenceImage) loadPictraImage();
}

Viewer::~Viewer() = default;

void Viewer::setZoom(double zoom, bool ignoreLimits) {
  if (ignoreLimits) {
    mFitMode = false;
  } else {
    const double fit = getFitZoom();
    if (zoom > kMaximumZoom) {
      zoom = kMaximumZoom;
    } else if (zoom < kMinimumZoom && zoom < fit) {
      zoom = kMinimumZoom;
    }
    mFitMode = std::fabs(zoom - fit) < kFitTolerance;
  }
  // Keep the centre of the view where it is.
  const double width = getWidth();
  const double height = getHeight();
  mOffset.x += (width / mZoom.x - width / zoom) / 2;
  mOffset.y += (height / mZoom.y - height / (mZoom.y * zoom / mZoom.x)) / 2;
  mZoom = Gui::Xy<double>(zoom, squeeze != 0 ? zoom / squeeze : zoom);
  publishPlayedFrameReduction();
  zoomChanged(mZoom);
  update();
}

void Viewer::publishPlayedFrameReduction() {
  const double largest = std::max(mZoom.x, mZoom.y);
  int factor = 1;
  if (!pixelPickerEnabled && largest > 0)
    factor = std::clamp(static_cast<int>(std::floor(1.0 / largest + kFitTolerance)), 1, kMaximumReduction);
  playback.setPlayedFrameReduction(factor);
}

bool Viewer::isPlaying() {
  const PlaybackThread* thread = playback.getPlaybackThread();
  return thread && thread->isPlaying();
}

void Viewer::requireFinite(const double* values, int count, const char* what) {
  for (int i = 0; i < count; ++i) {
    const double value = values[i];
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
      throw ErrorValue("The %s holds a value that is not a finite number; the previous values are kept.", what);
  }
}

void Viewer::setCdlMatrix(const std::array<double, 9>& values) {
  requireFinite(values.data(), 9, "CDL matrix");
  for (int i = 0; i < 9; ++i) lookValues.matrix[i] = static_cast<float>(values[i]);
  update();
}

void Viewer::setNormalization(const std::array<double, 3>& newGain, const std::array<double, 3>& newOffset) {
  requireFinite(newGain.data(), 3, "video normalisation gain");
  requireFinite(newOffset.data(), 3, "video normalisation offset");
  lookValues.gain = newGain;
  lookValues.offset = newOffset;
  update();
}

void Viewer::setVideoNormalization(bool enabled) {
  videoNormalization = enabled;
  markDirty();
  update();
}

void Viewer::nacreMode(bool enabled) {
  setPreLutsEnabled(!enabled);
  setLookLutEnabled(!enabled);
  // The program's trace of the NACRE switch; log readers match it, so it
  // stays as it is.
  logDebug("Viewer::nacreMode - enabled: %d", enabled ? 1 : 0);
  nacreModeEnabled = enabled;
  markDirty();
}

// The window may hand over the reference still's decode it started before
// it had a viewer.
void Viewer::loadPictraImage() {
  const std::string path = pictraImagePath(helperFilePath(Platform::executablePath()));
  std::unique_ptr<ReferenceImageDecode> decode = takeReferenceDecode();
  if (!decode || decode->path() != path) decode = std::make_unique<ReferenceImageDecode>(path);
  loadReferenceImage(*decode);
}

void Viewer::loadReferenceImage(const std::string& path) {
  ReferenceImageDecode decode(path);
  loadReferenceImage(decode);
}

void Viewer::loadReferenceImage(ReferenceImageDecode& decode) {
  // The empty start frame is nothing to come back to.
  rememberedImage = hasTexture() ? mImage : nullptr;
  std::shared_ptr<void> noMemory;
  auto image = std::make_shared<GuiComponents::TextureImage>(mGpu, noMemory);
  image->threadPool = threadPool;
  try {
    std::unique_ptr<Clips::ClipImage> decoded;
    {
      // The decode's thread draws nothing: others may meanwhile.
      sefra::GlTurn::Pause waitingForTheDecode;
      decoded = decode.take();
    }
    ClipFrameRenderer renderer(mGpu);
    renderer.renderImage(*decoded, *image);
  } catch (const ErrorValue& error) {
    showLoadMessage(decode.path(), error.message);
    return;
  }
  // Shown in the clip's place, the still is there at once, and of the
  // clip's frames still on their way only the newest waits behind it.
  if (pictraShown) {
    holdStill(std::move(image));
  } else {
    mBaker->push(image);
  }
}

void Viewer::showLoadMessage(const std::string& path, const std::string& detail) {
  logWarning("%s: %s", path.c_str(), detail.c_str());
  if (!mWindow) return;
  loadMessage = std::make_unique<Gui::GuiMessageBox>(mWindow, false);
  const std::string title = getApplication() ? getApplication()->getName() : std::string();
  loadMessage->showMessage(title, path, detail, nullptr, "Ok");
}

// Frames of the clip that came while the still was shown are newer than the
// picture it replaced: the newest of them is the clip's picture now.
void Viewer::submitPendingImage() {
  if (releaseStill()) rememberedImage.reset();
  if (!rememberedImage) return;
  mBaker->push(std::move(rememberedImage));
  rememberedImage.reset();
}

void Viewer::setPixelPickerEnabled(int on) {
  if (on == pixelPickerEnabled) return;
  pixelPickerEnabled = on;
  publishPlayedFrameReduction();
  setMouseMode(on ? 2 : 1);
  pixelPickerChanged();
}

void Viewer::setPixelPickerType(const std::string& type) {
  pixelPickerType = type;
  // The readout is drawn with the next pass, inside the window's drawing.
  if (pixelPickerEnabled) update();
}

void Viewer::setSqueezeFactor(double factor) {
  clipSqueeze = factor;
  if (factor == 1) {
    desqueezeEnabled = false;
    return;
  }
  if (desqueezeEnabled) {
    squeeze = factor;
    applySqueeze();
  }
}

void Viewer::setDesqueezeEnabled(bool on) {
  desqueezeEnabled = on;
  squeeze = on ? clipSqueeze : 1;
  applySqueeze();
}

void Viewer::applySqueeze() {
  mZoom.y = squeeze != 1 ? mZoom.x / squeeze : mZoom.x;
  publishPlayedFrameReduction();
  zoomChanged(mZoom);
  update();
}

}  // namespace LMR
