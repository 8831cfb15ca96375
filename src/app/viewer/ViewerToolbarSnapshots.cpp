// The viewer toolbar's snapshots: the viewer's picture saved as a still.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerSnapshots.h"
#include "app/viewer/ViewerToolbar.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/GuiMessageBox.h"
#include "gui/Settings.h"
#include "gui/Window.h"
#include "guicomponents/image/Image.h"
#include "sefra/ScopedTextureBinding.h"
#include "sefra/Texture.h"
#include "sefra/TextureCopies.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace LMR {

namespace {

constexpr const char* kOverlayFailure = "Failed to create viewer snapshot.";
constexpr double kOverlaySeconds = 2.0;

// The lines a desqueezed picture fills (height / squeeze, truncated); a
// squeeze factor below 1 or not a number gives all lines, never more.
int32_t desqueezedLines(int32_t height, double squeeze) {
  if (!(squeeze >= 1.0)) return height;
  return std::clamp(static_cast<int32_t>(std::trunc(height / squeeze)), int32_t{1}, height);
}

std::string keyValue(const std::map<std::string, std::string>& keys, const std::string& key) {
  const auto found = keys.find(key);
  return found == keys.end() ? std::string() : found->second;
}

}  // namespace

void ViewerToolbar::takeSnapshot() { saveViewerImage(false); }

void ViewerToolbar::takeColorManagedSnapshot() { saveViewerImage(true); }

void ViewerToolbar::saveViewerImage(bool colorManaged) {
  const std::string type =
      getApplication()->getSettings()->getString(ViewerSnapshots::kTypeKey, ViewerSnapshots::kDefaultType);
  const double squeeze = colorManaged ? 1.0 : mViewer.getSqueeze();
  const bool dpx = type == ViewerSnapshots::kDpxType;
  const std::vector<std::string> paths = getWindow()->showFileDialog(
      colorManaged ? "Save Viewer Image with Colormanagement as..." : "Save Viewer Image as...", true, "",
      {dpx ? "dpx" : "jpg"}, false, false, "");
  if (paths.empty()) return;
  const std::string& path = paths.front();
  try {
    Tobel::img<unsigned short> image;
    downloadSnapshotImage(colorManaged, dpx, image);
    const Tobel::img<unsigned short> area = image.getAOI(0, desqueezedLines(image.dy(), squeeze), 0, image.dx());
    if (dpx) {
      ViewerSnapshots::writeDpx(area, path, makeSnapshotRecord(), snapshotPicture(colorManaged));
    } else {
      if (type != ViewerSnapshots::kJpegType) throw ErrorValue("Unknown or incompatible file format '%s'", type.c_str());
      ViewerSnapshots::writeJpeg(area, path);
    }
  } catch (const ErrorValue& error) {
    showSnapshotFailure(path, error.message);
  } catch (...) {
    overlayMessage(kOverlayFailure, kOverlaySeconds);
  }
}

// The snapshot renders the look without the display calibration; the
// colour-managed DPX takes the loaded image as it is and the colour-managed
// JPEG the viewer's display program.
void ViewerToolbar::downloadSnapshotImage(bool colorManaged, bool dpx, Tobel::img<unsigned short>& image) {
  sefra::Texture texture(getGpu());
  if (!colorManaged) {
    sefra::Texture rendered(getGpu());
    texture = mViewer.renderWithoutCalibration(rendered).copyTo();
  } else if (dpx) {
    texture = mViewer.getTexture();
    if (!texture.isCreated()) throw ErrorValue("No image loaded for rendering!");
    // A played frame that went up reduced is saved at the frame's size.
    const std::shared_ptr<GuiComponents::Image> shown = mViewer.getImage();
    if (texture.getWidth() != shown->getWidth() || texture.getHeight() != shown->getHeight())
      texture = texture.copyTo(shown->getWidth(), shown->getHeight());
  } else {
    texture = mViewer.renderTo();
  }
  const sefra::ScopedTextureBinding bound(texture, 0, true);
  const int32_t planes = texture.getColorPlanes() == 4 ? 3 : texture.getColorPlanes();
  Kova::Memory::StandardMemAllocator allocator;
  throwOnError(image.tryAdjust(planes, texture.getHeight(), texture.getWidth(), Tobel::Alignment(64, 16, 0, 8, 1),
                               allocator));
  throwOnError(sefra::textureToImage(texture, image));
}

// What the snapshot's pixels are: the colour-managed one and the NACRE mode
// keep the camera's log encoding; the video mode and the look in its Rec. 709
// target are Rec. 709 video.
ViewerSnapshots::Picture ViewerToolbar::snapshotPicture(bool colorManaged) const {
  if (colorManaged || mNacreButton->isChecked()) return ViewerSnapshots::Picture::CameraLog;
  if (mLookButton->isChecked() && mLookModel.getTargetColorSpaceName() != "Rec. 709") {
    return ViewerSnapshots::Picture::OtherDisplay;
  }
  return ViewerSnapshots::Picture::Rec709Video;
}

// The display mode and the look name from the display buttons, the exposure
// index and white balance from what the player's reader read of the current
// clip: its keys, or the first camera header of a clip whose frames carry one.
std::string ViewerToolbar::makeSnapshotRecord() const {
  Clips::ClipKeyMap keys;
  const std::shared_ptr<const Clips::ClipInfo> clip = mParts.openedClipInfo();
  if (clip) {
    keys = clip->keys;
    if (clip->hasCameraHeader) Clips::addCameraHeaderKeys(clip->cameraHeader, keys);
  }
  std::string mode = "REC-709";
  std::string lookName;
  if (mLookButton->isChecked()) {
    mode = "LOOK";
    lookName = mParts.snapshotBaseName();
    if (lookName.empty()) lookName = "unknown";
  } else if (mNacreButton->isChecked()) {
    mode = "NACRE";
  }
  return ViewerSnapshots::makeRecord(lookName, keyValue(keys, "com.kova.camera.ExposureIndexAsa"),
                                     keyValue(keys, "com.kova.camera.WhiteBalanceKelvin"), mode);
}

// The error's own text is the detail, so the user learns why.
void ViewerToolbar::showSnapshotFailure(const std::string& path, const std::string& detail) {
  mMessageBox = std::make_unique<Gui::GuiMessageBox>(getWindow(), false);
  mMessageBox->showMessage("Lumora", "Failed to write file '" + path + "'.", detail, nullptr, "Ok");
}

}  // namespace LMR
