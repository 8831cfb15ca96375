/*
 * Runs one generated three-frame movie through QuicktimeUtil, from its keys to the metadata
 * groups, and checks the results against other programs: the packed header against a Python
 * packing, several group rows against exiftool. The flags are set and the static keys read first,
 * then come the timecodes and the frame index, then one frame's atoms. That frame's record feeds
 * the header, and record and header together feed the groups. A HeaderTestClip carries the same
 * keys and record to the Python side.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "QtHeaderTestClip.h"
#include "QtMetaOwner.h"
#include "QtTestSupport.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/KovaFileHeaderV3.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace QtHeaderFromMovieTests {

namespace {

// The -s3 option prints the bare value without its tag name, so once trailing line feeds are
// stripped the text compares directly with a group row. A failed run is recorded without ending
// the test, and whatever was printed is still returned.
std::string exiftoolValue(const std::string& path, const std::string& tag) {
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({"exiftool", "-s3", "-" + tag, path}, &output), 0);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// The first group with the name decides. Two different markers tell a missing group from a missing
// row when a comparison fails.
std::string valueOf(const std::vector<MetaDataGroup>& groups, const std::string& group, const std::string& entry) {
  for (const MetaDataGroup& g : groups)
    if (g.name == group) return g.indexOf(entry) < 0 ? "<none>" : g.getEntry(entry).value;
  return "<no group>";
}

}  // namespace

// A camera movie read through the reader: the first frame's header equals
// the independent packing of the keys and record the reader found, and the
// groups show what exiftool reads of the same keys and movie.
TEST(QtHeaderFromMovie, FirstFrameOfAKorinClip) {
  TestSupport::TemporaryFolder folder;
  // In this call the number before a value's colon is 1 for texts, 22 for whole numbers and 23 for
  // the fraction. Shutter 1800, sensor rate 25000, project rate 25000 and fields 1,0 lead to the
  // exposure and project rows checked at the end.
  const std::string path = QtTests::makeCameraMovie(
      folder.file("A001C003.mov"),
      {"--frames", "3", "--width", "96", "--height", "64", "--admd-layout", "3", "--fields", "1,0",
       "--no-default-keys", "--key", "com.kova.camera.CameraModel=1:KOVA KORIN", "--key",
       "com.kova.camera.DynamicMetadataVersion=22:3", "--key", "com.kova.camera.ProductionInfoLocation=1:Studio 5",
       "--key", "com.kova.camera.SxsSerialNumber=1:SX-1234", "--key", "com.kova.camera.TimeZone=1:+01:00", "--key",
       "com.kova.camera.ReelName=1:A001", "--key", "com.kova.camera.ShutterAngle=22:1800", "--key",
       "com.kova.camera.SensorFps=22:25000", "--key", "com.kova.camera.ProjectFps=22:25000", "--key",
       "com.kova.camera.WhiteBalanceTintCc=23:-1.5", "--key", "com.kova.camera.LensType=1:Zoom 24-290"});
  QtTests::QtMetaOwner owner;
  QuicktimeUtil reader(path, &owner);
  reader.setUseDynamicMetadata(true);
  reader.setExtendedMetadata(true);
  ASSERT_EQ(reader.readStaticKeys(false), 0);
  reader.computeTimecodes(reader.getFrameCount());
  QuicktimeUtil::FrameIndex index;
  ASSERT_TRUE(reader.buildFrameIndex(index));
  FrameAtomHeader atomHeader;
  DynamicMetadataRecord record;
  int status = 0;
  // Frames count from 1 here but the timecode list counts from 0, so frame 1 goes with
  // getTimecodes().at(0) below.
  reader.readFrameAtoms(1, index.at(1), atomHeader, record, status);
  ASSERT_TRUE(record.present());

  KovaRawMeta::KovaFileHeaderV3 header;
  reader.buildCameraHeader(record, header);
  QtTests::HeaderTestClip clip;
  clip.keys = reader.getKeyMap();
  std::memcpy(clip.record.bytes, record.bytes, sizeof record.bytes);
  // The camera flags are set by hand to match the KOVA KORIN model key; the version and drop-frame
  // flag come from the reader, so both packings start from the same input.
  clip.setKorin();
  clip.source.useDynamicMetadata = true;
  clip.source.dynamicMetadataVersion = reader.getDynamicMetadataVersion();
  clip.source.dropFrame = reader.isDropFrame();
  EXPECT_EQ(QtTests::hex(std::string(reinterpret_cast<const char*>(header.bytes), sizeof header.bytes)),
            QtTests::hex(clip.packedByPython()));

  std::vector<MetaDataGroup> groups;
  reader.buildHeaderGroups(record, header, 1, groups);
  ASSERT_EQ(groups.size(), 12u);
  EXPECT_EQ(valueOf(groups, "Clip Information", "Location"), exiftoolValue(path, "KovaCameraProductionInfoLocation"));
  EXPECT_EQ(valueOf(groups, "Clip Information", "Reel"), exiftoolValue(path, "KovaCameraReelName"));
  EXPECT_EQ(valueOf(groups, "Camera Device Information", "Storage Media Serial Number"),
            exiftoolValue(path, "KovaCameraSxsSerialNumber"));
  EXPECT_EQ(valueOf(groups, "Camera Device Information", "System Image Timezone Offset"),
            "UTC" + exiftoolValue(path, "KovaCameraTimeZone"));
  // Shutter 1800 stands for 180.0 degrees, half a turn, and half of the 40 ms that one frame lasts
  // at 25 frames per second is 20 ms.
  EXPECT_EQ(valueOf(groups, "Camera Device Information", "Exposure Time"), "20.000 ms");
  EXPECT_EQ(valueOf(groups, "Camera Device Information", "Project FPS"), "25.000p");
  EXPECT_EQ(valueOf(groups, "Image Data Information", "Image Width"), exiftoolValue(path, "ImageWidth"));
  EXPECT_EQ(valueOf(groups, "Image Data Information", "Image Height"), exiftoolValue(path, "ImageHeight"));
  EXPECT_EQ(valueOf(groups, "Image Data Information", "VideoCompressorName"), exiftoolValue(path, "CompressorName"));
  EXPECT_EQ(valueOf(groups, "Lens Information", "Lens Model"), exiftoolValue(path, "KovaCameraLensType"));
  // Layout 3 records hold 1.25 as the first frame's red white-balance factor.
  EXPECT_EQ(valueOf(groups, "Image Content Information", "WB Factor R"), " 1.25000");
  EXPECT_EQ(valueOf(groups, "Time Code", "Generated TC"), reader.getTimecodes().at(0));
  EXPECT_EQ(valueOf(groups, "Time Code", "Recording Flags"), " RUN");
}

}  // namespace QtHeaderFromMovieTests
