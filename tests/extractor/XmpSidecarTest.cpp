/*
 * Runs the XMP sidecar writer through a metadata extractor and checks which frames get a file, how
 * it is named, what it holds and which errors are reported. The tests that write take a frame
 * header from the fixture, let the extractor's sidecar object write into a temporary folder, then
 * compare the .xmp names found there and the messages caught from the extractor. Errors are looked
 * for at message level 4. The content test needs xmllint and exiftool to be installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "ExtractorTestSupport.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/XmpSidecars.h"
#include "metadata/KovaFileHeaderV3.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;

namespace {

struct XmpSidecar : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-xmpsidecar"};
  MetaDataExtractor extractor;
  // Must stay declared after extractor: members are initialised in declaration order and this one
  // is built from it.
  Messages messages{extractor};

  KovaRawMeta::KovaFileHeaderV3 header(int colourSpace, const std::string& model = "VESTA Tiko",
                                       const std::string& timecode = "10:20:30:12") {
    return ExtractorTest::xmpFrameHeader(folder.file("frame.header"), colourSpace, model, timecode);
  }

  // The length test keeps size() - 4 from wrapping around on short names. The frame.header path
  // used by header() does not count, as it lacks the .xmp ending.
  std::set<std::string> sidecars() const {
    std::set<std::string> names;
    for (const auto& name : folder.entries())
      if (name.size() > 4 && name.substr(name.size() - 4) == ".xmp") names.insert(name);
    return names;
  }
};

// Finds the first element whose opening tag carries no attributes. An absent tag gives
// "<missing>", which makes the failed comparison readable.
std::string exiftoolTag(const std::string& listing, const std::string& tag) {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  const size_t start = listing.find(open);
  if (start == std::string::npos) return "<missing>";
  const size_t end = listing.find(close, start);
  return listing.substr(start + open.size(), end - start - open.size());
}

}  // namespace

// Which frames of a range get a sidecar, and its name: per frame every frame
// but the lens-lag frames, per clip the first frame of the range only.
TEST_F(XmpSidecar, FramesAndNamesOfARange) {
  struct Case {
    bool perClip;
    int rangeStart, rangeEnd, frameCount;
    bool lensLag;
    std::set<std::string> files;
  };
  const Case cases[] = {
      {false, -1, 9, 13, true,
       {"clip_00.xmp", "clip_01.xmp", "clip_02.xmp", "clip_03.xmp", "clip_04.xmp", "clip_05.xmp", "clip_06.xmp",
        "clip_07.xmp", "clip_08.xmp", "clip_09.xmp"}},
      {false, 2, 4, 13, false, {"clip_2.xmp", "clip_3.xmp", "clip_4.xmp"}},
      {true, 3, 11, 13, false, {"clip_03.xmp"}},
      {true, 3, 11, 13, true, {"clip_03.xmp"}},
  };
  const KovaRawMeta::KovaFileHeaderV3 frame = header(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rangeStart) + "-" + std::to_string(c.rangeEnd) + (c.perClip ? " per clip" : ""));
    // The cases share one folder and the base name "clip", so files left by one case would show up
    // in the next comparison.
    for (const auto& name : sidecars()) std::remove(folder.file(name).c_str());
    // Each range with settings of its own.
    MetaDataExtractor extractor;
    Messages messages{extractor};
    extractor.setXmpPerClip(c.perClip);
    extractor.setLensLag(c.lensLag);
    extractor.setRangeStart(c.rangeStart);
    extractor.setRangeEnd(c.rangeEnd);
    uint32_t first = 0;
    int32_t end = c.frameCount;
    extractor.prepareRange(first, end, c.frameCount);
    // The number's width follows the end set by prepareRange, not the 13 frames of the clip: range
    // 2-4 expects clip_2.xmp, range 3-11 expects clip_03.xmp.
    const uint64_t digits = MetaDataExtractor::countDigits(static_cast<uint64_t>(end));
    for (int i = static_cast<int>(first); i < end; ++i)
      extractor.xmpSidecars().writeXmpSidecar(frame, i, static_cast<int>(first), end, folder.file("clip"), digits);
    EXPECT_EQ(sidecars(), c.files);
    EXPECT_TRUE(messages.at(4).empty());
  }
}

TEST_F(XmpSidecar, NameTable) {
  EXPECT_EQ(XmpSidecars::xmpSidecarName("clip", 7, 4), "clip_0007.xmp");
  EXPECT_EQ(XmpSidecars::xmpSidecarName("clip", 7, 0), "clip.xmp");
  // The digit count is a minimum width: 12345 keeps its five digits although 3 are asked for,
  // while 0 above drops the number altogether.
  EXPECT_EQ(XmpSidecars::xmpSidecarName("out/clip", 12345, 3), "out/clip_12345.xmp");
}

// The sidecar is well-formed XML, and exiftool reads the header's camera
// model, timecode and colour space from it.
TEST_F(XmpSidecar, IndependentReadersReadTheHeader) {
  struct Case {
    int colourSpace;
    std::string gamma;
  };
  for (const Case& c : {Case{0, "REC-709"}, Case{2, "NacreWGam"}}) {
    SCOPED_TRACE(c.gamma);
    extractor.xmpSidecars().writeXmpSidecar(header(c.colourSpace, "VESTA Tiko", "10:20:30:12"), 5, 0, 10,
                                            folder.file("shot"), 2);
    const std::string path = folder.file("shot_05.xmp");
    ASSERT_TRUE(sidecars().count("shot_05.xmp"));
    EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", path}), 0);
    std::string listing;
    ASSERT_EQ(TestSupport::runProgram({"exiftool", "-X", "-n", path}, &listing), 0);
    EXPECT_EQ(exiftoolTag(listing, "XMP-tiff:Model"), "VESTA Tiko");
    EXPECT_EQ(exiftoolTag(listing, "XMP-kxm:ColorGamma"), c.gamma);
    // The timecode is searched for in the whole listing, so this check does not depend on the tag
    // that holds it.
    EXPECT_NE(listing.find("10:20:30:12"), std::string::npos) << listing;
  }
  EXPECT_TRUE(messages.at(4).empty());
}

TEST_F(XmpSidecar, OtherColourSpacesAreRefused) {
  for (int colourSpace : {1, 3, 7}) {
    extractor.xmpSidecars().writeXmpSidecar(header(colourSpace), 0, 0, 1, folder.file("clip"), 1);
    EXPECT_TRUE(sidecars().empty());
  }
  // The messages add up over the loop, one for each refused colour space, hence three equal
  // entries.
  EXPECT_EQ(messages.at(4), std::vector<std::string>(3, "XMP:: Error: can't determine colorspace of recorded QuickTime file"));
}

// A sidecar that cannot be written is reported, not passed over.
TEST_F(XmpSidecar, UnwritableSidecarIsReported) {
  // Nothing creates the folder "missing", so opening the sidecar has to fail; the one message must
  // name the full file, number included.
  extractor.xmpSidecars().writeXmpSidecar(header(0), 0, 0, 1, folder.file("missing/clip"), 1);
  ASSERT_EQ(messages.at(4).size(), 1u);
  EXPECT_NE(messages.at(4)[0].find("missing/clip_0.xmp"), std::string::npos) << messages.at(4)[0];
}
