/*
 * Compares the timecode lists that QuicktimeUtil computes with MediaInfo's reading of the same
 * movie or with values worked out by hand. Each movie test writes a clip with a chosen rate, start
 * frame and project rate key, then calls readStaticKeys before computeTimecodes, because the
 * project rate is taken from the key map. The computation fills an absolute and a relative list,
 * and it reports failures to the owner at level 4 without throwing. The step from a frame number
 * to hours, minutes, seconds and frames is also tested by itself, without a file.
 */
#include <gtest/gtest.h>

#include "QtMetaOwner.h"
#include "QtTestSupport.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace QtMetaTimecodesTests {

using QtTests::QtMetaOwner;

namespace {

std::vector<std::string> mediainfoTimecodes(const std::string& path) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({"mediainfo", "--Inform=Other;%TimeCode_FirstFrame% %TimeCode_LastFrame%", path},
                                    &output),
            0);
  // The template puts one blank between the two timecodes. The second one runs from behind that
  // blank up to the line end, whose position less blank and 1 is its length.
  const size_t blank = output.find(' ');
  return {output.substr(0, blank), output.substr(blank + 1, output.find('\n') - blank - 1)};
}

std::string movie(const TestSupport::TemporaryFolder& folder, const std::string& name,
                  std::vector<std::string> options) {
  // The options came by value, so the common ones can go in front without changing the caller's
  // list. Without the default keys, a project rate exists only if the test passes one.
  options.insert(options.begin(), {"--fake-frame-size", "64", "--no-default-keys"});
  return QtTests::makeCameraMovie(folder.file(name), options);
}

// The timecode layer writes every separator of a drop-frame text as ';',
// MediaInfo only the last: compare the numbers.
std::string digits(std::string text) {
  for (char& c : text)
    if (c == ';') c = ':';
  return text;
}

}  // namespace

// Start and end timecodes against MediaInfo's reading of the timecode track.
TEST(QtMetaTimecodes, StartAndEndMatchMediaInfo) {
  TestSupport::TemporaryFolder folder;
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool interlaced;
  };
  // The first number of --timecodes is the start frame: 90000 at 25 frames is 3600 seconds, or
  // 01:00:00:00. The project rate may be in thousandths (25000) or in frames per second (25 or
  // 23.976), as an integer, a float or text. Frame 17980 is 00:09:59;28 in drop-frame counting, so
  // its four frames run across the ten-minute mark, where no numbers are skipped, and end at
  // 00:10:00;01. The 50i clip has a project rate of 50000 but counts 25 frames a second.
  const Case cases[] = {
      {"25", {"--rate", "25/1", "--timecodes", "90000,0,0", "--key", "com.kova.camera.ProjectFps=22:25000"}, false},
      {"25 float rate",
       {"--rate", "25/1", "--timecodes", "900017,0,0", "--key", "com.kova.camera.ProjectFps=23:25000"},
       false},
      {"23.976 as a float in frames per second",
       {"--rate", "24000/1001", "--timecodes", "86400,0,0", "--key", "com.kova.camera.ProjectFps=23:23.976"},
       false},
      {"25 as text in frames per second",
       {"--rate", "25/1", "--timecodes", "90000,0,0", "--key", "com.kova.camera.ProjectFps=1:25"},
       false},
      {"29.97 DF",
       {"--rate", "30000/1001", "--drop", "--timecodes", "1800,0,0", "--key", "com.kova.camera.ProjectFps=22:29970"},
       false},
      {"29.97 DF at ten minutes",
       {"--rate", "30000/1001", "--drop", "--timecodes", "17980,0,0", "--key", "com.kova.camera.ProjectFps=22:29970"},
       false},
      {"50i",
       {"--rate", "25/1", "--fields", "2,1", "--timecodes", "45000,0,0", "--key",
        "com.kova.camera.ProjectFps=22:50000"},
       true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--frames", "4"});
    const std::string path = movie(folder, "tc.mov", options);
    QtMetaOwner owner;
    QuicktimeUtil reader(path, &owner);
    reader.readStaticKeys(false);
    reader.computeTimecodes(reader.getFrameCount());
    const std::vector<std::string> expected = mediainfoTimecodes(path);
    const std::vector<std::string> absolute = reader.getTimecodes();
    // ASSERT, because front() and back() below are undefined on an empty list. The owner's
    // messages are printed to show why a list came out short.
    ASSERT_EQ(absolute.size(), 4u) << c.name << owner.all();
    EXPECT_EQ(digits(absolute.front()), digits(expected[0])) << c.name;
    EXPECT_EQ(digits(absolute.back()), digits(expected[1])) << c.name;
    EXPECT_TRUE(owner.saw("StartTC   " + absolute.front() + " (", 1)) << c.name << owner.all();
    EXPECT_TRUE(owner.saw("EndTC     " + absolute.back() + "\n", 1)) << c.name;
    // The relative list starts at zero whatever the start frame is, and its separators follow the
    // drop-frame state.
    const char* zero = reader.isDropFrame() ? "00;00;00;00" : "00:00:00:00";
    EXPECT_EQ(reader.getRelativeTimecodes().front(), zero) << c.name;
    EXPECT_EQ(reader.getRelativeTimecodes().size(), 4u);
    EXPECT_EQ(owner.count("", 4), 0) << c.name << owner.all();
  }
}

// A 59.94 drop-frame clip whose timecode track counts frame pairs: the start
// frame is doubled, so the start has MediaInfo's hours, minutes and seconds
// and twice its frames, and every minute but the tenth skips four numbers.
TEST(QtMetaTimecodes, FrameRate5994CountsPairs) {
  TestSupport::TemporaryFolder folder;
  const std::string path = movie(folder, "tc.mov",
                                 {"--rate", "60000/1001", "--tmcd-rate", "30000/1001", "--drop", "--timecodes",
                                  "1800,0,0", "--frames", "3", "--key", "com.kova.camera.ProjectFps=22:59940"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  reader.readStaticKeys(false);
  reader.computeTimecodes(3);
  EXPECT_EQ(mediainfoTimecodes(path)[0], "00:01:00;02");
  // Track frame 1800 doubles to 3600. The first minute uses up the numbers 0 to 3599 and the next
  // one skips four, hence frame 04. From there the list advances by single frames, not by pairs.
  EXPECT_EQ(reader.getTimecodes(), (std::vector<std::string>{"00;01;00;04", "00;01;00;05", "00;01;00;06"}));
}

TEST(QtMetaTimecodes, FramesToFields) {
  struct Case {
    int fps;
    uint32_t frame;
    bool drop;
    int h, tm, mu, s, f;
  };
  // Frame 25 * 86400 + 26 is a day and 26 frames; the day wraps away and leaves one second and one
  // frame. In drop-frame counting at 30, two numbers are skipped each minute except every tenth:
  // 17982 gains 9 * 2 = 18 and becomes 18000, exactly ten minutes, and 107892 is six times that,
  // one hour. At 60 the skip is four, so 35964 gains 36 and becomes 36000.
  for (const Case& c : {Case{25, 90000, false, 1, 0, 0, 0, 0}, Case{25, 25 * 86400 + 26, false, 0, 0, 0, 1, 1},
                        Case{24, 24 * 3600 * 23 + 24 * 60 * 59 + 24 * 59 + 23, false, 23, 5, 9, 59, 23},
                        Case{30, 1800, true, 0, 0, 1, 0, 2}, Case{30, 1799, true, 0, 0, 0, 59, 29},
                        Case{30, 17982, true, 0, 1, 0, 0, 0}, Case{30, 107892, true, 1, 0, 0, 0, 0},
                        Case{60, 3600, true, 0, 0, 1, 0, 4}, Case{60, 35964, true, 0, 1, 0, 0, 0}}) {
    const QuicktimeUtil::TimecodeFields fields = QuicktimeUtil::framesToTimecodeFields(c.fps, c.frame, c.drop);
    EXPECT_EQ(fields.hours, c.h) << c.fps << " " << c.frame;
    // Minutes are kept as two separate digits, so minute 59 is expected as 5 and 9.
    EXPECT_EQ(fields.tensOfMinutes, c.tm) << c.fps << " " << c.frame;
    EXPECT_EQ(fields.minuteUnits, c.mu) << c.fps << " " << c.frame;
    EXPECT_EQ(fields.seconds, c.s) << c.fps << " " << c.frame;
    EXPECT_EQ(fields.frames, c.f) << c.fps << " " << c.frame;
  }
}

// Without a usable start or rate the lists keep what they held, nothing is
// thrown and the project rate key is not added.
TEST(QtMetaTimecodes, FailuresLeaveTheLists) {
  TestSupport::TemporaryFolder folder;
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* report;
  };
  // A text rate must be a number to its end, so "25 fps" is refused although it starts with one.
  // Integer rates count in thousandths, which makes 1000 one frame a second; an interlaced clip
  // counts at half its project rate, and that leaves less than one whole frame.
  const Case cases[] = {
      {"no timecode track",
       {"--no-tmcd", "--key", "com.kova.camera.ProjectFps=22:25000"},
       "Failed to retrieve start timecode from moov atom.\n"},
      {"rate not a number",
       {"--key", "com.kova.camera.ProjectFps=1:25 fps"},
       "Invalid project frame rate \"25 fps\".\n"},
      {"rate of 0", {"--key", "com.kova.camera.ProjectFps=22:0"}, "Invalid project frame rate \"0\".\n"},
      {"rate above 1000 frames a second",
       {"--key", "com.kova.camera.ProjectFps=22:4294967295"},
       "Invalid project frame rate \"4294967295\".\n"},
      {"interlaced rate of one",
       {"--fields", "2,1", "--key", "com.kova.camera.ProjectFps=22:1000"},
       "Invalid project frame rate \"1000\".\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--frames", "2"});
    const std::string path = movie(folder, "tc.mov", options);
    QtMetaOwner owner;
    QuicktimeUtil reader(path, &owner);
    reader.readStaticKeys(false);
    const size_t keys = reader.getKeyMap().size();
    EXPECT_NO_THROW(reader.computeTimecodes(2)) << c.name;
    EXPECT_TRUE(reader.getTimecodes().empty()) << c.name;
    EXPECT_TRUE(reader.getRelativeTimecodes().empty()) << c.name;
    // A failure gives two messages at level 4: first the specific cause, with the rate as it was
    // read, then the general one checked next.
    EXPECT_TRUE(owner.saw(c.report, 4)) << c.name << owner.all();
    EXPECT_TRUE(owner.saw("Failed to compute timecode vector, accordingly.\n", 4)) << c.name;
    EXPECT_EQ(reader.getKeyMap().size(), keys) << c.name;
  }
}

// A movie without a project rate, as other tools write them, counts at its
// timecode track's own rate.
TEST(QtMetaTimecodes, WithoutAProjectRateTheTimecodeTrackCounts) {
  TestSupport::TemporaryFolder folder;
  const std::string path = movie(folder, "tc.mov", {"--frames", "2", "--rate", "30/1", "--tmcd-rate", "24/1"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  reader.readStaticKeys(false);
  reader.computeTimecodes(2);
  // The expected text fits a start frame of 900000: divided by 24 that is 37500 seconds, or
  // 10:25:00. Counting at the clip's own 30 frames would give 08:20:00:00, so the two rates cannot
  // be confused.
  EXPECT_EQ(reader.getTimecodes(), (std::vector<std::string>{"10:25:00:00", "10:25:00:01"}));
  EXPECT_EQ(reader.getRelativeTimecodes(), (std::vector<std::string>{"00:00:00:00", "00:00:00:01"}));
}

TEST(QtMetaTimecodes, NoFieldAtomCountsAsProgressiveAndNegativeCountsGiveNothing) {
  TestSupport::TemporaryFolder folder;
  const std::string path =
      movie(folder, "tc.mov", {"--fields", "none", "--frames", "2", "--key", "com.kova.camera.ProjectFps=22:25000"});
  QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  reader.readStaticKeys(false);
  reader.computeTimecodes(2);
  EXPECT_TRUE(owner.saw("Failed to differentiate interlaced from progressive.\n", 4));
  // The missing field atom is reported but does not stop the computation. The rate of 25 is used
  // without halving, so the same start frame 900000 gives ten hours.
  EXPECT_EQ(reader.getTimecodes(), (std::vector<std::string>{"10:00:00:00", "10:00:00:01"}));
  // Run on the reader whose list was just filled: a negative count empties it.
  reader.computeTimecodes(-1);
  EXPECT_TRUE(reader.getTimecodes().empty());
}

}  // namespace QtMetaTimecodesTests
