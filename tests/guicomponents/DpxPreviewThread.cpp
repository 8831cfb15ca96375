/*
 * Helpers that let preview tests recognise a frame by its colour and see what passed between the
 * preview worker and a tile. writeFrames puts small DPX frames on disk with the frame index coded
 * in red; renderPreview, on the worker, reads one back into a texture, and frameOfRed turns a red
 * code into the index again. The thread records its calls and the tile its answers, each under its
 * own mutex with a condition variable to wake a waiting test. A test can hold the worker at the
 * gate or choose a failure for it.
 */
#include "DpxPreviewThread.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "fileio/ImgReadOpDpx.h"
#include "gui/Object.h"
#include "fileio/VendiImgWriteOpDpx.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDatumMap.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace PreviewTest {

namespace {

// Limit for the waits on a count: they return false after it, so a missing call or answer fails a
// test instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(20);

// Index 0 gives red 4096 and index 4 gives 20480. Indices up to 14 (61440) stay distinct; 15 would
// give 65536, which the cast wraps to 0.
void writeFrame(const std::string& base, int index, int width, int height) {
  static Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> image(3, height, width, Tobel::Alignment(), allocator);
  const unsigned short colour[3] = {static_cast<unsigned short>(kFrameStep * (index + 1)), kGreen, kBlue};
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image[c].line(y)[x] = y == 0 ? 65535 : colour[c];
  Tobel::VendiImgWriteOpDpx op(&image);
  op.setBitDepth(16);
  // The base carries no extension; the paths writeFrames returns rely on the writer adding ".dpx".
  const ErrorValue result = op.write(base);
  if (result.isError) throw result;
}

}  // namespace

std::string writeFrames(const std::string& folder, const std::string& name, int count, int width, int height) {
  if (count == 0) {
    writeFrame(folder + "/" + name, 0, width, height);
    return folder + "/" + name + ".dpx";
  }
  for (int i = 0; i < count; ++i) {
    char number[16];
    // File numbers start at 1 but indices at 0, so "_0003" holds index 2.
    std::snprintf(number, sizeof number, "_%04d", i + 1);
    writeFrame(folder + "/" + name + number, i, width, height);
  }
  return folder + "/" + name + "_0001.dpx";
}

// Half a step is added so that a code that lost precision in 8 bits still rounds to its frame:
// 12336 gives 14384 / 4096 - 1 = 2.
int frameOfRed(int red) { return (red + kFrameStep / 2) / kFrameStep - 1; }

void DpxPreviewThread::closeGate() {
  std::lock_guard<std::mutex> lock(mMutex);
  mGateOpen = false;
}

void DpxPreviewThread::openGate() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mGateOpen = true;
  }
  mChanged.notify_all();
}

bool DpxPreviewThread::waitForCalls(size_t count) {
  std::unique_lock<std::mutex> lock(mMutex);
  // The count runs from construction, and calls made before the wait satisfy it at once.
  return mChanged.wait_for(lock, kPatience, [&] { return mCalls.size() >= count; });
}

std::vector<DpxPreviewThread::Call> DpxPreviewThread::calls() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCalls;
}

sefra::Texture DpxPreviewThread::renderPreview(const std::string& path, const std::string& framePath, int frameIndex,
                                               KovaRawHeader& header) {
  {
    std::unique_lock<std::mutex> lock(mMutex);
    // Recorded and announced before the gate, so waitForCalls can return while the worker is still
    // held.
    mCalls.push_back({path, framePath, frameIndex});
    mChanged.notify_all();
    // Waiting releases the mutex, so openGate and calls can take it. There is no time limit here:
    // a closed gate must be opened for the worker to go on.
    mChanged.wait(lock, [&] { return mGateOpen; });
  }
  if (failure == 1) return sefra::Texture(owner->getGpu());
  if (failure == 2) throw ErrorValue("The frame could not be decoded.");
  if (failure == 3) throw std::runtime_error("not an error value");

  Kova::Trelo::ImgReadOpDpx reader(framePath);
  MetaDatumMap meta;
  ErrorValue result = reader.open();
  if (!result.isError) result = reader.readFile(meta, false);
  if (result.isError) throw result;
  const Kova::Trelo::ImageInfo info = reader.getImageInfo(false);
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> image(3, info.height, info.width, Tobel::Alignment(), allocator);
  result = reader.readImageToImage(meta, image);
  reader.close();
  if (result.isError) throw result;

  // The image keeps one plane per colour, while the upload takes red, green and blue side by side,
  // row by row.
  std::vector<unsigned short> interleaved;
  for (int y = 0; y < image.dy(); ++y)
    for (int x = 0; x < image.dx(); ++x)
      for (int c = 0; c < 3; ++c) interleaved.push_back(image[c].line(y)[x]);
  sefra::Texture texture(owner->getGpu());
  result = texture.create(image.dx(), image.dy(), 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                          GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  if (!result.isError) result = texture.upload(interleaved.data());
  if (result.isError) throw result;
  // Reached only after a successful upload; a failed render leaves the header untouched.
  header.fileHeader().setU32(420, projectFps);
  return texture;
}

// The recorded answers survive a reset, so counts given to waitForAnswers keep growing over a
// test.
void RecordingTile::reset() {
  std::lock_guard<std::mutex> lock(mMutex);
  ++mResets;
  requested = false;
  requestedFrame = -1;
}

void RecordingTile::setPreview(const std::string& answeredPath, int frameIndex, int frameCount,
                               const sefra::Texture& texture, const KovaRawHeader&) {
  Answer answer;
  answer.path = answeredPath;
  answer.frameIndex = frameIndex;
  answer.frameCount = frameCount;
  answer.texture = texture;
  // Taken at the moment of the call, since the tile's busy state may have changed by the time a
  // test reads the answer.
  answer.busyDuringAnswer = busy;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers.push_back(answer);
  }
  mChanged.notify_all();
}

// Errors go into the same list as previews, with path and texture left at their defaults, so
// waitForAnswers counts both kinds.
void RecordingTile::setError(const ErrorValue& error) {
  Answer answer;
  answer.error = error.message;
  answer.busyDuringAnswer = busy;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers.push_back(answer);
  }
  mChanged.notify_all();
}

bool RecordingTile::waitForAnswers(size_t count) {
  std::unique_lock<std::mutex> lock(mMutex);
  return mChanged.wait_for(lock, kPatience, [&] { return mAnswers.size() >= count; });
}

std::vector<Answer> RecordingTile::answers() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mAnswers;
}

int RecordingTile::resets() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mResets;
}

}  // namespace PreviewTest
