/*
 * Runs a real playback thread and turns what it reports into plain strings that tests can wait for
 * and compare. Signal handlers add events or count refreshes under the mutex and wake the waiting
 * test, while finished frames are fetched on the test's own thread and kept as "number sample"
 * texts. The waiting functions share one loop that alternates between fetching frames and checking
 * a condition.
 */
#include "PlaybackFixture.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "AppTestFiles.h"
#include "app/playback/PlaybackThread.h"
#include "base/ResourcePool.h"
#include "base/ThreadPool.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/image/TextureImage.h"
#include "sefra/Texture.h"
#include "sefra/TextureExternalFormat.h"

namespace {

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

// Reads back the whole of level 0 to get one value, so a GL context must be current on the calling
// thread. The buffer counts in 16-bit samples.
uint16_t firstSample(sefra::Texture& texture) {
  std::vector<uint16_t> out(static_cast<size_t>(texture.getSizeInBytes() / 2));
  texture.bind(0);
  // With GL's default of 4, rows whose length is not a multiple of 4 bytes would be padded and
  // need more room.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(texture.getTarget(), 0, texture.getExternalFormat().getFormat(), texture.getExternalFormat().getType(),
                out.data());
  texture.unbind();
  return out.empty() ? 0 : out.front();
}

}  // namespace

PlaybackFixture::PlaybackFixture() = default;
PlaybackFixture::~PlaybackFixture() = default;

void PlaybackFixture::SetUp() {
  GpuFixture::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  folder = std::make_unique<TestSupport::TemporaryFolder>();
  pool = std::make_unique<ThreadPool>("ThreadPool", 2);
  baker = std::make_unique<GuiComponents::QBaker>(1);
  images = std::make_unique<Kova::ResourcePool<GuiComponents::TextureImage>>();
  // Only these four images circulate, so frames left in the queue soon use them up.
  for (int i = 0; i < 4; ++i) {
    std::shared_ptr<void> none;
    auto image = std::make_unique<GuiComponents::TextureImage>(gpu.get(), none);
    image->threadPool = pool.get();
    images->add(std::move(image));
  }
  playback = std::make_unique<LMR::PlaybackThread>(gpu.get(), nullptr, baker.get(), images.get(), pool.get());
  LMR::PlaybackThread& p = *playback;
  p.playbackStarted.connect([this] { record("started"); });
  p.playbackStopped.connect([this] { record("stopped"); });
  p.framePositionChanged.connect([this](int count, int current, int in, int out, unsigned timecode) {
    record("pos " + std::to_string(current));
    record("range " + std::to_string(count) + " " + std::to_string(in) + " " + std::to_string(out) + " " +
           std::to_string(timecode));
  });
  // A measured rate of exactly 0 gives "rate 0 24" for a target of 24, any other gives "target
  // 24". The measured number depends on timing and is left out.
  p.frameRateChanged.connect(
      [this](double measured, double target) { record(measured == 0.0 ? "rate 0 " + number(target) : "target " + number(target)); });
  p.refreshed.connect([this] {
    std::lock_guard<std::mutex> lock(mutex);
    ++refreshes;
    changed.notify_all();
  });
  p.renderFailed.connect([this](const std::string&) { record("failed"); });
  p.frameMissing.connect([this](const std::string&) { record("missing"); });
  p.clipMetadataAvailable.connect([this](bool available) { record(available ? "metadata" : "no metadata"); });
}

void PlaybackFixture::TearDown() {
  // The baker is null if SetUp returned early. Playback holds plain pointers to the baker, images
  // and pool, and the images to the pool, so each user is destroyed before what it uses.
  if (baker) baker->stop();
  playback.reset();
  images.reset();
  baker.reset();
  pool.reset();
  folder.reset();
  GpuFixture::TearDown();
}

std::string PlaybackFixture::writeSequence(int frames) {
  for (int n = 0; n < frames; ++n) {
    AppTest::DpxFixture fixture;
    // The grey level identifies the frame: file 0001 has 0, file 0002 has 1000. It fits 16 bits up
    // to 66 frames; the next, 66000, would wrap to 464.
    fixture.grey = static_cast<uint16_t>(n * 1000);
    char name[32];
    std::snprintf(name, sizeof(name), "seq_%04d.dpx", n + 1);
    AppTest::writeDpx(folder->file(name), fixture);
  }
  char display[48];
  // Names the whole sequence in one path: 12 frames give "seq_[0001-0012].dpx".
  std::snprintf(display, sizeof(display), "seq_[0001-%04d].dpx", frames);
  return folder->file(display);
}

void PlaybackFixture::record(const std::string& event) {
  std::lock_guard<std::mutex> lock(mutex);
  events.push_back(event);
  changed.notify_all();
}

// Frames are taken off the queue on the test's thread, where the main
// context is current, so the pool never runs dry while the test waits.
void PlaybackFixture::drainFrames() {
  while (std::shared_ptr<GuiComponents::Image> frame = baker->fetch(0)) {
    if (inspectFrame) inspectFrame(*frame);
    const std::string text =
        std::to_string(frame->getFrameNumber()) + " " + std::to_string(firstSample(frame->getTexture()));
    // Locked only to store the text, so the playback side's handlers are not held up by the
    // read-back, and inspectFrame may itself call functions that lock.
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back(text);
  }
}

// The condition runs with the mutex held, so it may read the frames and the refresh count directly
// but must not call a function that locks, such as count. Gives up after 60 seconds.
bool PlaybackFixture::waitFor(const std::function<bool(const std::vector<std::string>&)>& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    // drainFrames takes the mutex itself, and locking it twice on one thread is not allowed.
    lock.unlock();
    drainFrames();
    lock.lock();
    if (condition(events)) return true;
    if (std::chrono::steady_clock::now() > limit) return false;
    // Woken by every event; the short bound only lets the loop take frames
    // off the queue, which signals nothing.
    changed.wait_for(lock, std::chrono::milliseconds(2));
  }
}

bool PlaybackFixture::waitForCount(const std::string& event, int wanted) {
  return waitFor([&](const std::vector<std::string>& all) {
    return std::count(all.begin(), all.end(), event) >= wanted;
  });
}

bool PlaybackFixture::settle() {
  int before;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Read before the refresh is posted; read afterwards, it might already include that refresh
    // and the wait would run to its limit.
    before = refreshes;
  }
  playback->postRefresh();
  const bool done = waitFor([&](const std::vector<std::string>&) { return refreshes > before; });
  drainFrames();
  return done;
}

int PlaybackFixture::refreshCount() {
  std::lock_guard<std::mutex> lock(mutex);
  return refreshes;
}

// The total counts from the start of the test, not from the call.
bool PlaybackFixture::waitForRefreshes(int total) {
  return waitFor([&](const std::vector<std::string>&) { return refreshes >= total; });
}

// Counts the frames since the last takeFrames, which empties the list.
bool PlaybackFixture::waitForFrames(size_t wanted) {
  return waitFor([&](const std::vector<std::string>&) { return frames.size() >= wanted; });
}

int PlaybackFixture::count(const std::string& event) {
  std::lock_guard<std::mutex> lock(mutex);
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

std::vector<std::string> PlaybackFixture::takeEvents() {
  std::lock_guard<std::mutex> lock(mutex);
  // Events stay in the list and only the start index moves on, so count and waitForCount still see
  // those already taken.
  std::vector<std::string> taken(events.begin() + static_cast<long>(eventsTaken), events.end());
  eventsTaken = events.size();
  // Only positions and the playback and rate reports: the range lines are
  // checked by the tests that ask for them.
  taken.erase(std::remove_if(taken.begin(), taken.end(),
                             [](const std::string& e) { return e.rfind("range", 0) == 0 || e.rfind("target", 0) == 0; }),
              taken.end());
  return taken;
}

std::vector<std::string> PlaybackFixture::takeFrames() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<std::string> taken;
  taken.swap(frames);
  return taken;
}
