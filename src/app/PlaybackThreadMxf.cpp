// MXF clips in the playback thread: the check of openClip on the caller's
// thread, and the worker's opening and frames, each frame's camera header
// going to the metadata thread.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/ClipReadings.h"
#include "app/PlaybackRenderers.h"
#include "app/PlaybackThread.h"
#include "base/ErrorValue.h"
#include "clips/containers/MxfContainer.h"
#include "extractor/MetaDataExtractor.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/KovaRawHeader.h"

namespace LMR {

namespace {

constexpr int kProjectRateOffset = 420;

}  // namespace

// The header buffer starts with every bit set, so that a header the
// extractor could not read (or did not touch) reads as unknown rather than
// as values.
unsigned int PlaybackThread::checkMxfClip(const std::string& path, bool& logEncoded, bool& rec709) {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof(header.bytes));
  {
    MetaDataExtractor extractor;
    extractor.readMxfFileHeader(path, header.bytes);
  }
  const ClipEncoding encoding = mxfEncodingFromHeader(header);
  logEncoded = encoding.logEncoded;
  rec709 = encoding.rec709;
  mxfClipOpened(path);
  if (!encoding.known) noticeRaised(kNacreNotice);
  return encoding.exposureIndex;
}

void PlaybackThread::openMxfForRendering(Renderers& renderers) {
  renderers.mxf.open(mClipPath);
  KovaFileIO::MxfContainer& container = renderers.mxf.getContainer();
  const uint64_t duration = container.getDuration();
  uint32_t planes = 1;
  uint32_t height = 0;
  uint32_t width = 0;
  container.getDimensions(planes, height, width);
  mFrameWidth = static_cast<int>(std::min<uint32_t>(width, INT32_MAX));
  mFrameHeight = static_cast<int>(std::min<uint32_t>(height, INT32_MAX));
  mFrameCount = static_cast<int>(std::min<uint64_t>(duration, INT32_MAX));
  clipMetadataAvailable(true);
}

// A frame that fails still shows the header as far as it was read.
double PlaybackThread::renderMxfFrame(Renderers& renderers, KovaRawHeader& header,
                                      GuiComponents::TextureImage& image) {
  try {
    renderers.mxf.renderFrame(mCurrentFrame, header, image);
  } catch (const ErrorValue&) {
    postFrameHeader(header, {});
    throw;
  }
  postFrameHeader(header, renderers.mxf.getContainer().getClipMetadataItems());
  return autoRateOf(header.fileHeader().u32(kProjectRateOffset));
}

}  // namespace LMR
