#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "guicomponents/ImagePreviewThread.h"
#include "sefra/Texture.h"

namespace PreviewTest {

// DPX frames whose every pixel holds the 16-bit code kFrameStep * (n + 1) in
// red, n being the frame's index, and a fixed green and blue; the top row is
// white so that a picture turned upside down shows.
constexpr int kFrameStep = 4096;
constexpr int kGreen = 16384;
constexpr int kBlue = 32768;
// Writes name_0001.dpx ... name_000<count>.dpx (or name.dpx for count 0)
// into the folder; returns the path of the first.
std::string writeFrames(const std::string& folder, const std::string& name, int count, int width = 16,
                        int height = 8);
// The frame index a red code stands for.
int frameOfRed(int red);

// A preview thread that renders DPX frames with our reader into RGB16
// textures, and records what it was asked for. Rendering can be held at a
// gate so that a test sees the worker in service.
class DpxPreviewThread : public GuiComponents::ImagePreviewThread {
 public:
  struct Call {
    std::string path;
    std::string framePath;
    int frameIndex;
  };

  explicit DpxPreviewThread(Gui::Object* owner) : ImagePreviewThread(owner) {}
  ~DpxPreviewThread() override { stop(); }

  // While closed, renderPreview waits after recording its call.
  void closeGate();
  void openGate();
  // Waits (bounded) until the worker has entered renderPreview n times.
  bool waitForCalls(size_t count);
  std::vector<Call> calls();

  // Header fields every rendered frame reports.
  uint32_t projectFps = 24000;
  // What renderPreview does besides rendering: 0 render, 1 hand back an
  // uncreated texture, 2 throw an ErrorValue, 3 throw something else.
  int failure = 0;

 protected:
  sefra::Texture renderPreview(const std::string& path, const std::string& framePath, int frameIndex,
                               KovaRawHeader& header) override;

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<Call> mCalls;
  bool mGateOpen = true;
};

// One answer a tile got.
struct Answer {
  std::string path;
  int frameIndex = 0;
  int frameCount = 0;
  sefra::Texture texture{nullptr};
  std::string error;
  bool busyDuringAnswer = false;
};

// A tile that keeps every answer for the test to read on its own thread.
class RecordingTile : public GuiComponents::ImagePreviewInterface {
 public:
  using ImagePreviewInterface::ImagePreviewInterface;
  ~RecordingTile() override { detachFromThread(); }

  void reset() override;
  void setPreview(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                  const KovaRawHeader& header) override;
  void setError(const ErrorValue& error) override;
  bool isValid() override { return true; }

  bool waitForAnswers(size_t count);
  std::vector<Answer> answers();
  int resets();
  bool isRequested() const { return requested; }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<Answer> mAnswers;
  int mResets = 0;
};

}  // namespace PreviewTest
