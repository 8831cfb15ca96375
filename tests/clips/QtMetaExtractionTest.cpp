/*
 * Runs whole extractions on small generated clips and checks the headers, groups, progress and
 * messages that come out. A QuicktimeUtil reads the clip and reports to a QtMetaOwner, and the
 * assertions then look at what the owner gathered. The owner steers the work as well: its range
 * picks the frames and its fillGroups supplies the first frame's groups. It is declared before the
 * reader that gets its address, so it outlives it. Reports number frames from 1 while the output
 * vectors count from 0, so in a whole clip frame n is at n - 1.
 */
#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <cstring>
#include <future>

#include "QtMetaOwner.h"
#include "QtTestSupport.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace QtMetaExtractionTests {

using KovaRawMeta::KovaFileHeaderV3;
using QtTests::QtMetaOwner;
using Groups = std::vector<std::vector<MetaDataGroup>>;
using Headers = std::vector<KovaFileHeaderV3>;

namespace {

std::string movie(const TestSupport::TemporaryFolder& folder, const std::string& model, int frames,
                  std::vector<std::string> more = {}) {
  std::vector<std::string> options{"--fake-frame-size", "64",      "--frames",     std::to_string(frames),
                                   "--admd-layout",     "3",       "--timecodes",  "90000,0,0",
                                   "--no-default-keys", "--key",   "com.kova.camera.ProjectFps=22:25000",
                                   "--key",             "com.kova.camera.DynamicMetadataVersion=22:65536",
                                   "--key",             "com.kova.camera.CameraModel=1:" + model};
  options.insert(options.end(), more.begin(), more.end());
  return QtTests::makeCameraMovie(folder.file("clip.mov"), options);
}

// Takes the first group of that name. A missing group gives a text no test expects, so the
// comparison fails with a readable value.
std::string entryValue(const std::vector<MetaDataGroup>& groups, const std::string& group, const std::string& entry) {
  for (const MetaDataGroup& g : groups)
    if (g.name == group) return g.getEntry(entry).value;
  return "<no group>";
}

// The header the builder makes for frame n alone from its own record.
KovaFileHeaderV3 freshHeader(QuicktimeUtil& reader, uint32_t n) {
  // The index is built anew on each call, and at() throws for a frame the clip lacks.
  QuicktimeUtil::FrameIndex index;
  reader.buildFrameIndex(index);
  FrameAtomHeader frameHeader;
  DynamicMetadataRecord record;
  int status = 0;
  reader.readFrameAtoms(n, index.at(n), frameHeader, record, status);
  KovaFileHeaderV3 header;
  reader.buildCameraHeader(record, header);
  return header;
}

// An owner that drops one group from the first frame's groups.
class DroppingOwner : public QtMetaOwner {
 public:
  explicit DroppingOwner(std::string dropped) : dropped(std::move(dropped)) {}
  void fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet) override {
    // Erasing has to come last: a group the base class added after it would stay in.
    QtMetaOwner::fillGroups(groups, outputSet);
    std::erase_if(groups, [this](const MetaDataGroup& group) { return group.name == dropped; });
  }
  std::string dropped;
};

}  // namespace

// Every later frame is the first frame's copy brought up to date from its
// own record: it equals the header built from that record alone.
TEST(QtMetaExtraction, WholeClipOfAKorin) {
  TestSupport::TemporaryFolder folder;
  const std::string path = movie(folder, "KOVA KORIN", 4);
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  reader.setUseDynamicMetadata(true);
  Groups groups;
  Headers headers;
  EXPECT_EQ(reader.extractMetadata(groups, headers, false, true), 0);
  ASSERT_EQ(headers.size(), 4u);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(owner.progress, (std::vector<int32_t>{1, 2, 3, 4}));
  // Three sets for four frames: the owner is asked once per clip, since the later frames are
  // copies of the first.
  EXPECT_EQ(owner.outputSets, (std::vector<std::string>{"Primary", "Custom", "UnwantedForKorin"}));
  const std::vector<std::string> timecodes = reader.getTimecodes();
  ASSERT_EQ(timecodes.size(), 4u);
  for (uint32_t n = 1; n <= 4; ++n) {
    const KovaFileHeaderV3 fresh = freshHeader(reader, n);
    // The whole header is compared, so a field left over from frame 1 in a later copy shows up,
    // whichever it is.
    EXPECT_EQ(std::memcmp(headers[n - 1].bytes, fresh.bytes, KovaFileHeaderV3::kSize), 0) << n;
    EXPECT_FLOAT_EQ(headers[n - 1].f32(100), 1.25f + (n - 1) / 100.0f);
    // The generated records hold the frame's index times 0x100 plus the word's own offset. For
    // frame 3 that is 2 * 256 + 204 = 716, so the value names both the frame and the place in the
    // record it came from.
    EXPECT_EQ(headers[n - 1].u32(1080 + 4), (n - 1) * 0x100 + 204);
    EXPECT_EQ(entryValue(groups[n - 1], "Time Code", "Generated TC"), timecodes[n - 1]) << n;
    EXPECT_EQ(timecodes[n - 1], "01:00:00:0" + std::to_string(n - 1));
    EXPECT_EQ(entryValue(groups[n - 1], "Time Code", "Recording Flags"), " RUN") << n;
  }
  EXPECT_EQ(owner.count("", 4), 0) << owner.all();
}

// Frame 2's camera number jumps to 7, so frame 3 (still expected as 2) is a
// ghost frame too; KORIN-class cameras are not tested.
TEST(QtMetaExtraction, OutputSetsAndGhostFramesByCamera) {
  TestSupport::TemporaryFolder folder;
  struct Case {
    const char* model;
    std::vector<std::string> sets;
    int ghosts;
  };
  // For KOVA VESTA, frame 2 expects 2 but sees 7. The 7 is not taken over, so frame 3 expects 2 as
  // well and sees 3, which makes two ghosts.
  for (const Case& c : {Case{"KOVA VESTA TIKO", {"Primary", "Custom", "UnwantedForVestaTiko"}, 0},
                        Case{"KOVA KORIN", {"Primary", "Custom", "UnwantedForKorin"}, 0},
                        Case{"KOVA VESTA", {"Primary", "Custom"}, 2}}) {
    // Each turn writes over the same file, which works because the owner and reader of the turn
    // before are gone by then.
    const std::string path = movie(folder, c.model, 3, {"--damage", "ghost:2:7"});
    QtMetaOwner owner;
    QuicktimeUtil reader(path, &owner);
    Groups groups;
    Headers headers;
    reader.extractMetadata(groups, headers, false, true);
    EXPECT_EQ(owner.outputSets, c.sets) << c.model;
    EXPECT_EQ(owner.count("Ghost Frame ", 4), c.ghosts) << c.model;
  }
}

// A range after the first frame: outputs hold the range's frames, each with
// its own record and its own timecode of the whole clip.
TEST(QtMetaExtraction, RangesAndFrameLists) {
  TestSupport::TemporaryFolder folder;
  const std::string path = movie(folder, "KOVA KORIN", 5);
  QtMetaOwner owner;
  // The range counts from 0 and leaves its end out: 2 and 4 mean the frames reported as 3 and 4.
  owner.rangeFirst = 2;
  owner.rangeEnd = 4;
  QuicktimeUtil reader(path, &owner);
  Groups groups;
  Headers headers;
  reader.extractMetadata(groups, headers, false, true);
  ASSERT_EQ(headers.size(), 2u);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(owner.progress, (std::vector<int32_t>{3, 4}));
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(headers[k].u32(1084), (k + 2) * 0x100 + 204) << k;
    EXPECT_EQ(entryValue(groups[k], "Time Code", "Generated TC"), "01:00:00:0" + std::to_string(k + 2)) << k;
  }

  // Ranges past the clip are cut to it.
  owner.rangeFirst = 3;
  owner.rangeEnd = 99;
  owner.progress.clear();
  // headers still holds two entries from the pass before; a size of 2 afterwards means they were
  // replaced, not added to.
  reader.extractHeaders(headers, false, false);
  EXPECT_EQ(headers.size(), 2u);
  EXPECT_EQ(owner.progress, (std::vector<int32_t>{4, 5}));

  // Listed frames, each once, in frame order; a frame the clip lacks is read
  // at offset 0 and reported.
  owner.messages.clear();
  owner.progress.clear();
  // The owner's range still starts at index 3, yet frame 2 is read: a list is not limited by the
  // range. Sorting and dropping the repeat turns 4, 2, 2, 9 into 2, 4, 9.
  reader.extractHeadersForFrames({4, 2, 2, 9}, headers, false, false);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(owner.progress, (std::vector<int32_t>{2, 4, 9}));
  EXPECT_EQ(headers[1].u32(1084), 3 * 0x100u + 204);
  EXPECT_EQ(owner.count("Gap Frame 9 Wrong atom type at pos : 0\n", 4), 1) << owner.all();
}

TEST(QtMetaExtraction, OneFrameAndNoGroups) {
  TestSupport::TemporaryFolder folder;
  const std::string path = movie(folder, "KOVA VESTA", 3);
  QtMetaOwner owner;
  owner.rangeEnd = 1;
  QuicktimeUtil reader(path, &owner);
  // The marker group shows whether old content survives: after the metadata pass the entry starts
  // with Time Code, so the marker no longer leads it.
  Groups groups(1, std::vector<MetaDataGroup>{MetaDataGroup("kept")});
  Headers headers;
  reader.extractHeaders(headers, false, true);
  EXPECT_EQ(headers.size(), 1u);
  EXPECT_TRUE(owner.outputSets.empty());
  reader.extractMetadata(groups, headers, false, false);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].front().name, "Time Code");
}

TEST(QtMetaExtraction, MissingGroupsInCopiesAreReported) {
  TestSupport::TemporaryFolder folder;
  const std::string path = movie(folder, "KOVA KORIN", 3);
  for (const auto& [group, theme] : std::vector<std::pair<std::string, std::string>>{
           {"Time Code", "timecode"},
           {"Lens Information", "lens data"},
           {"VFX Information", "VFX"},
           {"Image Content Information", "image content"},
           {"Camera Device Information", "camera device"}}) {
    // Frame 1 loses the group here, and frames 2 and 3 are copied from it, so each of them lacks
    // what its update looks for.
    DroppingOwner owner(group);
    QuicktimeUtil reader(path, &owner);
    Groups groups;
    Headers headers;
    reader.extractMetadata(groups, headers, false, true);
    EXPECT_EQ(groups.size(), 3u);
    for (int n : {2, 3})
      EXPECT_EQ(owner.count("Could not find " + theme + " theme in copy of first MetaData object (copy for frame " +
                                std::to_string(n) + ")\n",
                            4),
                1)
          << group << "\n" << owner.all();
  }
}

TEST(QtMetaExtraction, StaticKeyFailureWithoutFrames) {
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("broken.mov");
  // atom() puts 8 bytes before its payload: hdlr takes 12, meta 20 and moov 28, and with the zeros
  // behind it the file has 60 bytes. It holds neither keys nor frames.
  QtTests::writeWhole(path, QtTests::atom("moov", QtTests::atom("meta", QtTests::atom("hdlr", std::string(4, '\0')))) +
                                std::string(32, '\0'));
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  Groups groups;
  Headers headers;
  // The constructor accepts this file; the failure shows as the result 1 and a message, not as an
  // exception.
  EXPECT_EQ(reader.extractMetadata(groups, headers, false, true), 1);
  EXPECT_TRUE(owner.saw("Failed to extract static metatdata.\n", 4));
  EXPECT_TRUE(headers.empty());
}

// A MOV no camera wrote: every frame is a gap frame, no timecode track.
TEST(QtMetaExtraction, MovieFromGstreamer) {
  TestSupport::TemporaryFolder folder;
  const std::string path = folder.file("gst.mov");
  // Needs gst-launch-1.0 with its JPEG and QuickTime elements on the machine. Without them the
  // assert ends the test, as there is no clip to read.
  ASSERT_EQ(TestSupport::runProgram({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=4", "!",
                                     "video/x-raw,width=64,height=48,framerate=25/1", "!", "jpegenc", "!", "qtmux", "!",
                                     "filesink", "location=" + path}),
            0);
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  EXPECT_EQ(reader.getFrameCount(), 4);
  Groups groups;
  Headers headers;
  reader.extractMetadata(groups, headers, false, true);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(owner.count("Gap Frame ", 4), 4) << owner.all();
  for (const auto& frame : groups) EXPECT_EQ(entryValue(frame, "Time Code", "Generated TC"), "--");
  EXPECT_TRUE(owner.saw("Failed to retrieve start timecode from moov atom.\n", 4));
}

// An extraction on a boost thread ends at the next frame once the thread is
// asked to stop.
TEST(QtMetaExtraction, InterruptedOnItsThread) {
  TestSupport::TemporaryFolder folder;
  const std::string path = movie(folder, "KOVA KORIN", 5);
  struct StoppingOwner : QtMetaOwner {
    boost::thread* worker = nullptr;
    void reportProgress(int32_t frame) override {
      QtMetaOwner::reportProgress(frame);
      // interrupt() only leaves a request, here from the worker to itself; the exception rises at
      // the thread's next interruption point, before frame 3 is reported.
      if (frame == 2) worker->interrupt();
    }
  } owner;
  // The worker starts reading only once the owner knows which thread to stop.
  std::promise<void> ready;
  std::shared_future<void> go = ready.get_future().share();
  bool interrupted = false;
  boost::thread worker([&] {
    go.wait();
    QuicktimeUtil reader(path, &owner);
    Groups groups;
    Headers headers;
    try {
      reader.extractMetadata(groups, headers, false, true);
    } catch (const boost::thread_interrupted&) {
      // Caught inside the thread function, because boost::thread swallows this exception at the
      // top and the test would not hear of it.
      interrupted = true;
    }
  });
  // The pointer must be set before the promise: set_value releases the worker and also makes this
  // write visible to it.
  owner.worker = &worker;
  ready.set_value();
  worker.join();
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(owner.progress, (std::vector<int32_t>{1, 2}));
}

// Two clips on two threads at once, each with its own reader and owner.
TEST(QtMetaExtraction, TwoClipsOnTwoThreads) {
  // Two folders, because movie() gives both clips the same file name.
  TestSupport::TemporaryFolder first, second;
  const std::string a = movie(first, "KOVA KORIN", 6);
  const std::string b = movie(second, "KOVA VESTA", 5);
  Headers headersA, headersB;
  Groups groupsA, groupsB;
  boost::thread one([&] {
    QtMetaOwner owner;
    QuicktimeUtil reader(a, &owner);
    reader.extractMetadata(groupsA, headersA, false, true);
  });
  boost::thread two([&] {
    QtMetaOwner owner;
    QuicktimeUtil reader(b, &owner);
    reader.extractMetadata(groupsB, headersB, false, true);
  });
  // Both joins come before the first check, as the threads may write to the vectors until then.
  one.join();
  two.join();
  EXPECT_EQ(headersA.size(), 6u);
  EXPECT_EQ(groupsB.size(), 5u);
}

}  // namespace QtMetaExtractionTests
