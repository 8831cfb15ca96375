/*
 * Plays generated movies through a read-ahead buffer and checks the video, sound, silence and
 * timecode samples it hands out. Playback prepares a movie by giving it a buffer, resetting it and
 * loading the file; a test then calls play, asks for samples by frame number and calls stop. A
 * sample comes back as a size and a device address, which hostAddress turns into a readable
 * pointer for comparison with the file's own bytes. The generated movies are shared by the tests
 * of the fixture. A separate test covers how a thread that will not finish is stopped.
 */
#include "QtTestSupport.h"

#include "clips/quicktime/NuqQtPlaybackMovie.h"
#include "clips/quicktime/NuqQtReaderThread.h"
#include "clips/quicktime/NuqRingBuffer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace QtReadAheadTests {

namespace {

using Nuq::NuqQtPlaybackMovie;
using Nuq::NuqSlot;
using QtTests::makeCameraMovie;
using QtTests::QtLogLines;

// A loaded movie with a host-memory frame buffer laid out for the slots.
struct Playback {
  // The buffer has to be in place before reset, which is where its size is judged. A constructor
  // cannot use ASSERT, so a failed load is only recorded and the test goes on.
  explicit Playback(const std::string& path) {
    movie.setFrameBuffer(std::make_unique<Nuq::NuqRingBuffer>(NuqQtPlaybackMovie::kLayoutSize));
    movie.reset();
    EXPECT_EQ(movie.load(path), 0u);
  }
  NuqQtPlaybackMovie movie;
};

class QtReadAhead : public testing::Test {
 protected:
  // Runs once for the whole suite, so the movie generator is not started again for each test; the
  // tests only read these files.
  static void SetUpTestSuite() {
    folder = new TestSupport::TemporaryFolder;
    makeCameraMovie(folder->file("long.mov"), {"--frames", "48"});
    makeCameraMovie(folder->file("ntsc.mov"),
                    {"--frames", "10", "--rate", "30000/1001", "--sound", "--sound-chunk-frames", "5"});
  }
  static void TearDownTestSuite() { delete folder; }
  static TestSupport::TemporaryFolder* folder;
};
TestSupport::TemporaryFolder* QtReadAhead::folder = nullptr;

TEST_F(QtReadAhead, ConsumedFramesFreeTheirSlotsAndRequestsReSteer) {
  Playback p(folder->file("long.mov"));
  ASSERT_EQ(p.movie.play(), 0);
  const std::string file = QtTests::readWhole(folder->file("long.mov"));
  for (uint32_t frame : {0u, 1u, 2u}) {
    uint32_t size = 0;
    uint64_t address = 0;
    ASSERT_EQ(p.movie.getVideoSample(frame, size, address), 0) << frame;
    EXPECT_EQ(size, p.movie.getFrameSize(frame));
    // The device address holds the frame itself.
    EXPECT_EQ(std::memcmp(p.movie.hostAddress(address), file.data() + p.movie.getFrameOffset(frame), size), 0);
  }
  NuqSlot slot{};
  // Handing out frame 2 has freed the slot of frame 0, while the frame before the current one
  // still keeps its slot.
  EXPECT_FALSE(p.movie.videoSlotForFrame(0, slot));
  EXPECT_TRUE(p.movie.videoSlotForFrame(1, slot));
  EXPECT_TRUE(p.movie.videoSlotForFrame(2, slot));

  uint32_t size = 0;
  uint64_t address = 0;
  ASSERT_EQ(p.movie.getVideoSample(3, size, address), 0);
  ASSERT_EQ(p.movie.getVideoSample(40, size, address), 0);
  EXPECT_EQ(size, p.movie.getFrameSize(40));
  EXPECT_EQ(std::memcmp(p.movie.hostAddress(address), file.data() + p.movie.getFrameOffset(40), size), 0);
  // Direction and speed follow from the last two requests: 40 - 3 is 37 forwards. The later step
  // from 40 to 30 gives 10 backwards.
  EXPECT_EQ(p.movie.getReaderThread()->getDirection(), 1);
  EXPECT_EQ(p.movie.getReaderThread()->getSpeed(), 37);
  // Backwards from 40.
  ASSERT_EQ(p.movie.getVideoSample(30, size, address), 0);
  EXPECT_EQ(p.movie.getReaderThread()->getDirection(), -1);
  EXPECT_EQ(p.movie.getReaderThread()->getSpeed(), 10);

  ASSERT_EQ(p.movie.getTimecodeSample(5, size, address), 0);
  // The record is copied out as eight 32-bit words in host byte order; word 0 is the frame number
  // asked for.
  uint32_t record[8];
  std::memcpy(record, p.movie.hostAddress(address), 32);
  EXPECT_EQ(record[0], 5u);
  EXPECT_EQ(record[1], 0x10000005u);  // 10:00:00:05 in BCD
  EXPECT_EQ(record[6], 25000u);
  EXPECT_EQ(p.movie.stop(0), 0);
  EXPECT_FALSE(p.movie.hasError());
}

TEST_F(QtReadAhead, AudioCadenceAt2997) {
  Playback p(folder->file("ntsc.mov"));
  EXPECT_EQ(p.movie.getAudioFramesPerChunk(), 5u);
  // The sizes add up to 48048 bytes, as much as 8008 samples of 6 bytes, which is exactly five
  // frames at 48 kHz and 30000/1001. One frame would be 1601.6 samples, so four frames take 1602
  // and the fifth 1600.
  const uint32_t expected[] = {9612, 9612, 9612, 9612, 9600};
  for (uint32_t frame = 0; frame < 5; ++frame) EXPECT_EQ(p.movie.getAudioSize(frame, true), expected[frame]);
  // Within a chunk an offset is the chunk's start plus the sizes before it. Frame 5 opens the
  // second chunk, since each holds five frames.
  EXPECT_EQ(p.movie.getAudioOffset(1), p.movie.getSoundChunkOffsets()[0] + 9612);
  EXPECT_EQ(p.movie.getAudioOffset(5), p.movie.getSoundChunkOffsets()[1]);

  ASSERT_EQ(p.movie.play(), 0);
  uint32_t size = 0;
  uint64_t address = 0;
  ASSERT_EQ(p.movie.getVideoSample(0, size, address), 0);
  ASSERT_EQ(p.movie.getAudioSample(0, size, address), 0);
  EXPECT_EQ(size, 9612u);
  // After a silence sample, audio stays silent up to the chunk's end.
  ASSERT_EQ(p.movie.getMuteSample(size, address), 0);
  EXPECT_EQ(size, 9612u);
  ASSERT_EQ(p.movie.getVideoSample(1, size, address), 0);
  // Silence counters 1 to 4; the sample counter is off the frame's cadence.
  for (int i = 0; i < 4; ++i) {
    // The call reports -19 but still sets an address, and the memory there starts with a zero
    // byte. The fifth request for the same frame returns real sound again.
    EXPECT_EQ(p.movie.getAudioSample(1, size, address), -19) << i;
    EXPECT_EQ(p.movie.hostAddress(address)[0], 0);
  }
  EXPECT_EQ(p.movie.getAudioSample(1, size, address), 0);
  EXPECT_EQ(size, 9612u);
  EXPECT_EQ(p.movie.stop(0), 0);
}

TEST_F(QtReadAhead, BuffersAndOversizedFramesAreRefused) {
  // Created before the movie, because it only holds lines logged during its own lifetime.
  QtLogLines log;
  NuqQtPlaybackMovie small;
  small.setFrameBuffer(std::make_unique<Nuq::NuqRingBuffer>(150u << 20));
  small.reset();
  EXPECT_TRUE(log.saw("we don't have 160 MB Buffer"));
  EXPECT_EQ(small.getErrorCode(), 4);
  // Without a frame buffer or a loaded file, play is refused.
  NuqQtPlaybackMovie none;
  EXPECT_EQ(none.play(), -1);
}

// A thread whose run waits until the test lets it go.
class HeldThread : public Nuq::NuqQtThread {
 public:
  // Stopping must happen in this class: when the base destructor runs, the mutex and condition
  // variable that run() waits on are already destroyed.
  ~HeldThread() override { stop(0); }
  void release() {
    // The flag changes under the lock, so run() cannot miss the wake-up between testing it and
    // going to sleep.
    std::lock_guard<std::mutex> hold(lock);
    released = true;
    changed.notify_all();
  }

 protected:
  void run() override {
    std::unique_lock<std::mutex> hold(lock);
    // The predicate covers a release that comes before the wait, and spurious wake-ups.
    changed.wait(hold, [this] { return released; });
  }
  // Does nothing, so a stop cannot wake run() and has to time out.
  void interrupt() override {}

 private:
  std::mutex lock;
  std::condition_variable changed;
  bool released = false;
};

TEST(QtReaderThread, StopTimesOutOnAHeldThread) {
  HeldThread thread;
  ASSERT_EQ(thread.start(), 0);
  // Starting a thread that is already running also reports success.
  EXPECT_EQ(thread.start(), 0);
  EXPECT_EQ(thread.stop(1), Nuq::NuqQtThread::kTimeout);
  // The timed-out stop leaves the thread running, so it has to be released before the second stop
  // can succeed.
  thread.release();
  EXPECT_EQ(thread.stop(0), 0);
}

}  // namespace

}  // namespace QtReadAheadTests
