/*
 * Exercises the path from a metadata container to an XMP packet and back. Helpers serialise a
 * container, wrap single properties in a minimal packet, and build a container with many typical
 * values. The tests compare the output with independent command-line tools, read a sidecar made by
 * one of them, check that a failed read changes nothing, and pin the text forms of timecodes,
 * rationals and coordinates. A generated pass over the member list then covers the whole
 * container, and the last test runs writing and reading on several threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#include <cstdlib>
#include <iterator>
#include <string>

#include "metadata/xmp/KovaMetadataContainer.h"
#include "metadata/xmp/XMP_Error.h"
#include "metadata/xmp/XmpPacket.h"
#include "metadata/xmp/XmpValueEncodings.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using Kmc::KovaMetadataContainer;

namespace {

std::string write(const KovaMetadataContainer& container, int version = 1) {
  char* packet = nullptr;
  const Kmc::ErrorValue result = Kmc::writeXmpPacket(&packet, container, version, 10);
  // EXPECT does not stop the helper, so the null check below is still needed after a failure:
  // building a std::string from a null pointer is undefined.
  EXPECT_FALSE(result.isError) << result.message;
  std::string text = packet != nullptr ? packet : "";
  // The packet comes back in memory that the caller must release with free, not delete; the text
  // has been copied out before that.
  std::free(packet);
  return text;
}

std::string wrap(const std::string& properties) {
  // A property passed in may use only the prefixes declared here, because an undeclared prefix
  // makes the XML invalid for a namespace-aware parser. The quotes inside are single so that the
  // C++ strings need no escapes.
  return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:kxm='http://ns.kovacameras.example/xap/1.0/kovaCameraMetadata/' "
         "xmlns:xmpDM='http://ns.adobe.com/xmp/1.0/DynamicMedia/' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
         "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:exif='http://ns.adobe.com/exif/1.0/' "
         "xmlns:aces='http://ns.adobe.com/xap/1.0/aces/' xmlns:stArea='http://ns.adobe.com/xap/1.0/sType/Area#'>" +
         properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

KovaMetadataContainer fullContainer() {
  KovaMetadataContainer c;
  c.AdoptedNeutral.assign({0.5f, 0.25f});
  c.altitude.assign(-12.5f);
  c.aperture.assign(2.8f);
  c.setText(c.Make, "KOVA");
  // The angle brackets, ampersand and quotes must be escaped on writing and restored on reading.
  c.setText(c.Model, "Cam <One> & \"Two\"");
  c.cameraPosition.assign({});
  c.cameraPosition.value.x = 1.5f;
  c.setText(c.capDate, "2026-03-04 05:06:07");
  // The offset is in seconds: -19800 is 5 hours 30 minutes behind UTC, written as -05:30. The half
  // hour shows that minutes are kept.
  c.utcOffset.assign(-19800.0f);
  c.chromaticities.assign({{0.64f, 0.33f}, {0.3f, 0.6f}, {0.15f, 0.06f}, {0.3127f, 0.329f}});
  c.dataWindow.assign({{0, 0}, {1919, 1079}});
  c.displayWindow.assign({{0, 0}, {1919, 1079}});
  c.ExposureTime.assign(0.02f);
  c.FocalLength.assign(35.0f);
  c.videoFrameRate.assign(Kmc::Rational(30000, 1001));
  // A fractional value on purpose: the packet carries whole ISO numbers, so this one reads back as
  // 800.
  c.ISOSpeed.assign(799.5f);
  c.latitude.assign(48.1375f);
  c.longitude.assign(-11.575f);
  c.lineOrder.assign(1);
  c.videoPixelAspectRatio.assign(1.0f);
  c.setText(c.creator, "Director of Photography");
  c.setText(c.owner, "Studio");
  // Word 0 holds the packed digits of 10:00:00:02. Word 2 holds the rate times 1000, with the top
  // bit as the drop-frame flag. Word 1, the frame count, is left unset here and is worked out when
  // the packet is read.
  c.timecode.assign({});
  c.timecode.value.words[0] = 0x10000002;
  c.timecode.value.words[2] = 0x80000000u | 30000;
  c.timecodeRate.assign(30);
  c.acesImageContainerFlag.assign(1);
  c.circleTake.assign(true);
  c.wbKelvin.assign(5600);
  c.setText(c.BayerColorOrder, "GRBG");
  c.PevEncZoomMax.assign(65535);
  c.PevLagValue.assign(200);
  c.LookCdlSlope.assign({1.1f, 1.0f, 0.9f});
  c.MirrorShutterOn.assign(true);
  c.NoiseReductionApplied.assign(true);
  c.MatrixBOffset.assign(-0.125f);
  c.HardwareVersion.assign(7);
  return c;
}

}  // namespace

TEST(XmpPacket, NewContainerWritesOnlyTheAlwaysProperties) {
  const std::string packet = write(KovaMetadataContainer(), 7);
  // The result is the bare x:xmpmeta element without the xpacket processing instructions around
  // it; searching backwards from position 0 tests that the text starts with it.
  EXPECT_EQ(packet.find("xpacket"), std::string::npos);
  EXPECT_EQ(packet.rfind("<x:xmpmeta", 0), 0u);
  for (const char* part : {"<kxm:MetadataMapperVersion>7<", "<tiff:SamplesPerPixel>3<", "<photoshop:ColorMode>3<",
                           "<aces:SampleFormat>3<", "<rdf:li>10</rdf:li>"})
    EXPECT_NE(packet.find(part), std::string::npos) << part;
  // A new container marks its screen area members as set, yet they are not written for it.
  EXPECT_EQ(packet.find("screenArea"), std::string::npos);
  // A line order of 1 maps to TIFF orientation 4, and the reader maps 4 back to 1.
  KovaMetadataContainer only;
  only.lineOrder.assign(1);
  EXPECT_NE(write(only).find("<tiff:Orientation>4<"), std::string::npos);
}

TEST(XmpPacket, FullContainerIsReadByIndependentToolsAndRoundTrips) {
  TestSupport::TemporaryFolder folder;
  const KovaMetadataContainer source = fullContainer();
  const std::string packet = write(source);
  TestSupport::writeFile(folder.file("clip.xmp"), packet);
  // xmllint proves the XML is well formed without using the code under test. Both it and exiftool
  // have to be installed for this test to pass.
  EXPECT_EQ(TestSupport::runProgram({"xmllint", "--noout", folder.file("clip.xmp")}), 0);
  std::string listed;
  // ASSERT is used because the checks below search the listing, which is meaningless if the tool
  // failed.
  ASSERT_EQ(TestSupport::runProgram({"exiftool", "-X", "-struct", folder.file("clip.xmp")}, &listed), 0);
  // These are exiftool's own renderings, not the raw packet text: 0.02 shows as 1/50, the date
  // gets colons, and 48.1375 degrees is 48 degrees, 0.1375 * 60 = 8.25 minutes, so 8 minutes and
  // 15 seconds.
  for (const char* part : {"<XMP-tiff:Make>KOVA</XMP-tiff:Make>", "<XMP-exif:ExposureTime>1/50</XMP-exif:ExposureTime>",
                           "<XMP-xmp:CreateDate>2026:03:04 05:06:07-05:30</XMP-xmp:CreateDate>",
                           "<XMP-xmpDM:TimeValue>10:00:00;02</XMP-xmpDM:TimeValue>",
                           "<XMP-exif:GPSAltitude>12.5 m</XMP-exif:GPSAltitude>",
                           "<XMP-xmpDM:TimeFormat>smpteTC2997drop</XMP-xmpDM:TimeFormat>",
                           "<XMP-exif:GPSLatitude>48 deg 8&#39; 15.00&quot; N<",
                           "<XMP-xmpDM:VideoFrameRate>30000/1001<",
                           "Cam &lt;One&gt; &amp; &quot;Two&quot;", "<XMP-kxm:BayerColorOrder>GRBG"})
    EXPECT_NE(listed.find(part), std::string::npos) << part << "\n" << listed;

  KovaMetadataContainer back;
  ASSERT_FALSE(Kmc::readXmpPacket(packet.c_str(), back).isError);
  EXPECT_EQ(back.Model.value, source.Model.value);
  EXPECT_EQ(back.capDate.value, "2026-03-04 05:06:07");
  EXPECT_FLOAT_EQ(back.utcOffset.value, -19800.0f);
  EXPECT_FLOAT_EQ(back.altitude.value, -12.5f);
  // Coordinates are stored in whole seconds, each about 0.00028 degrees, so they cannot be
  // compared as exact floats.
  EXPECT_NEAR(back.latitude.value, 48.1375f, 1e-3);
  EXPECT_NEAR(back.longitude.value, -11.575f, 1e-3);
  EXPECT_FLOAT_EQ(back.ExposureTime.value, 0.02f);
  EXPECT_FLOAT_EQ(back.ISOSpeed.value, 800.0f);
  EXPECT_EQ(back.videoFrameRate.value.n, 30000);
  EXPECT_EQ(back.timecodeRate.value, 30);
  EXPECT_EQ(back.timecode.value.words[0], 0x10000002u);
  // Ten hours at 30 are 1080000 frame numbers. Drop-frame counting skips two in each minute except
  // every tenth, 2 * (600 - 60) = 1080, which leaves 1078920; the 2 is the frame part.
  EXPECT_EQ(back.timecode.value.words[1], 1078920u + 2u);
  EXPECT_EQ(back.lineOrder.value, 1);
  EXPECT_EQ(back.acesImageContainerFlag.value, 1);
  EXPECT_TRUE(back.circleTake.value);
  EXPECT_EQ(back.PevEncZoomMax.value, 65535);
  EXPECT_EQ(back.PevLagValue.value, 200);
  EXPECT_FLOAT_EQ(back.LookCdlSlope.value.z, 0.9f);
  EXPECT_FLOAT_EQ(back.MatrixBOffset.value, -0.125f);
  EXPECT_FLOAT_EQ(back.chromaticities.value.white.x, 0.3127f);
  EXPECT_FLOAT_EQ(back.dataWindow.value.max.x, 1919.0f);
  EXPECT_FLOAT_EQ(back.AdoptedNeutral.value.y, 0.25f);
  EXPECT_TRUE(back.owner.set && back.creator.set && back.NoiseReductionApplied.value && back.MirrorShutterOn.value);
}

TEST(XmpPacket, SidecarWrittenByExiftoolReadsIntoAContainer) {
  TestSupport::TemporaryFolder folder;
  // The # after the tag name makes exiftool take 4 as the raw value instead of a description. Two
  // creators are given because the property is a list while the container has room for one.
  ASSERT_EQ(TestSupport::runProgram({"exiftool", "-q", "-o", folder.file("side.xmp"), "-XMP-tiff:Make=Maker",
                        "-XMP-tiff:Orientation#=4", "-XMP-exif:ExposureTime=1/50", "-XMP-exifEX:LensModel=Prime 35",
                        "-XMP-dc:Creator=A", "-XMP-dc:Creator=B", "-XMP-xmp:CreatorTool=Tool",
                        "-XMP-xmpRights:Owner=Owner", "-XMP-exif:GPSLatitude=48.5", "-XMP-exif:GPSLatitudeRef=N",
                        "-XMP-xmp:CreateDate=2025:01:02 03:04:05+01:00", "-XMP-exifEX:ISOSpeed=1600"}),
            0);
  const std::string packet = TestSupport::readFile(folder.file("side.xmp"));
  KovaMetadataContainer c;
  const Kmc::ErrorValue result = Kmc::readXmpPacket(packet.c_str(), c);
  // The packet is printed on failure because its exact layout depends on the installed exiftool.
  ASSERT_FALSE(result.isError) << result.message << "\n" << packet;
  EXPECT_EQ(c.Make.value, "Maker");
  EXPECT_EQ(c.lineOrder.value, 1);
  EXPECT_FLOAT_EQ(c.ExposureTime.value, 0.02f);
  EXPECT_EQ(c.LensModel.value, "Prime 35");
  // The first creator in the list is the one kept.
  EXPECT_EQ(c.creator.value, "A");
  EXPECT_EQ(c.CreatorTool.value, "Tool");
  EXPECT_EQ(c.owner.value, "Owner");
  EXPECT_NEAR(c.latitude.value, 48.5f, 1e-4);
  // The date keeps the local clock time, and the zone goes separately into the offset as 3600
  // seconds; the time is not converted to UTC.
  EXPECT_EQ(c.capDate.value, "2025-01-02 03:04:05");
  EXPECT_FLOAT_EQ(c.utcOffset.value, 3600.0f);
  EXPECT_FLOAT_EQ(c.ISOSpeed.value, 1600.0f);
}

TEST(XmpPacket, AFaultyPropertyLeavesTheContainerAsItWas) {
  struct Case {
    const char* properties;
    const char* message;
  };
  // The reader puts this text before the message of each refused property, so the cases list only
  // the part that differs.
  const std::string prefix = "Error mapping from XMP metadata to KOVA Metadata Bridge KovaMetadataContainer object: ";
  // The faults cover range, shape and syntax: 70000 does not fit 16 bits, 300 does not fit 8 bits,
  // a three-part value has two items, a pair has one, and a list is empty. Others have an
  // incomplete or unreadable time, a time without its format, wrong separators in a coordinate, or
  // a wrong unit name.
  const Case cases[] = {
      {"<tiff:Orientation>1</tiff:Orientation>", "could not copy field lineOrder from XMP Metadata"},
      {"<kxm:PevEncZoomMax>70000</kxm:PevEncZoomMax>", "could not copy field ##name from XMP Metadata"},
      {"<kxm:PevLagValue>300</kxm:PevLagValue>", "could not copy field ##name from XMP Metadata"},
      {"<kxm:LookCdlSlope><rdf:Seq><rdf:li>1</rdf:li><rdf:li>2</rdf:li></rdf:Seq></kxm:LookCdlSlope>",
       "could not copy field ##name from XMP Metadata"},
      {"<kxm:AdoptedNeutral><rdf:Seq><rdf:li>1/2</rdf:li></rdf:Seq></kxm:AdoptedNeutral>",
       "could not copy field ##name from XMP Metadata"},
      {"<dc:creator><rdf:Seq></rdf:Seq></dc:creator>", "could not copy field creator from XMP Metadata"},
      {"<xmpDM:timeValue>ab:cd:ef:gh</xmpDM:timeValue><xmpDM:timeFormat>smpteTC25</xmpDM:timeFormat>",
       "could not copy timecode from XMP metadata"},
      {"<xmpDM:timeValue>01:00:00:0</xmpDM:timeValue><xmpDM:timeFormat>smpteTC25</xmpDM:timeFormat>",
       "could not copy timecode from XMP metadata"},
      {"<xmpDM:timeValue>01:00:00:00</xmpDM:timeValue>",
       "could not parse stored time format `' into timecode rate, or determine whether frame rate was fractional, "
       "or had drop-frame flag: Unknown time format `'"},
      {"<exif:GPSLatitude>48;8;15N</exif:GPSLatitude>",
       "could not copy latitude from XMP metadata: Found GPSLatitude in GPSLatitude but could not parse it"},
      {"<aces:dataWindow rdf:parseType='Resource'><stArea:x>1</stArea:x><stArea:y>1</stArea:y><stArea:w>1</stArea:w>"
       "<stArea:h>1</stArea:h><stArea:unit>pixels</stArea:unit></aces:dataWindow>",
       "Stored Unit property of box should be 'pixel' but is 'pixels' instead"},
  };
  KovaMetadataContainer before = fullContainer();
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one failure from affecting the next.
    KovaMetadataContainer container = before;
    // The valid Make in the same packet is the witness: if values were stored as they were
    // decoded, it could already have replaced KOVA when the faulty property is met. Comparing the
    // serialised text afterwards extends the check to what the writer puts out.
    const std::string packet = wrap(std::string("<tiff:Make>Changed</tiff:Make>") + c.properties);
    const Kmc::ErrorValue result = Kmc::readXmpPacket(packet.c_str(), container);
    EXPECT_EQ(result.message, prefix + c.message) << c.properties;
    EXPECT_EQ(container.Make.value, "KOVA") << c.properties;
    EXPECT_EQ(write(container), write(before)) << c.properties;
  }
  KovaMetadataContainer container = before;
  // Text that is not XML, and an integer property that is not a number, are reported by exception
  // instead of by a returned error, so callers must handle both. The container has to stay
  // unchanged on this path too.
  EXPECT_THROW(Kmc::readXmpPacket("not xml at all <", container), Kmc::XMP_Error);
  EXPECT_THROW(Kmc::readXmpPacket(wrap("<kxm:HardwareVersion>seven</kxm:HardwareVersion>").c_str(), container),
               Kmc::XMP_Error);
  EXPECT_EQ(write(container), write(before));
  // A packet with no properties at all is valid input.
  EXPECT_FALSE(Kmc::readXmpPacket(wrap("").c_str(), container).isError);
}

TEST(XmpPacket, TimecodesAndFormats) {
  using namespace Kmc::XmpValueEncodings;
  struct Case {
    const char* text;
    const char* format;
    uint32_t frames;
    uint32_t rateWord;
  };
  // In the second row one minute adds 60 * 30 = 1800 frames to the ten-hour count. In the third,
  // 3600 * 24 = 86400, and the rate word has no top bit because the format is not drop-frame.
  const Case cases[] = {
      {"10:00:00;02", "smpteTC2997drop", 1078922, 0x80000000u | 30000},
      {"10:01:00;00", "smpteTC2997drop", 1078920 + 1800, 0x80000000u | 30000},
      {"01:00:00:00", "24Timecode", 86400, 24000},
      // Drop-frame names at rates other than 30 and 60 count every frame.
      {"01:00:00;00", "smpteTC23976drop", 86400, 0x80000000u | 24000},
  };
  for (const Case& c : cases) {
    Kmc::TimecodeRecord timecode;
    // The numbers below are read from the decoded record, so a failed decode ends the test here.
    ASSERT_FALSE(decodeTimecode(c.text, c.format, timecode).isError) << c.text;
    EXPECT_EQ(timecode.words[1], c.frames) << c.text;
    EXPECT_EQ(timecode.words[2], c.rateWord) << c.text;
  }
  std::string name;
  // The drop-frame name exists for 24000/1001 but not for exact 24, which must return an error
  // instead of a near match. 47/2 is refused as well and is reported as the decimal 23.5.
  EXPECT_FALSE(timeFormatName(Kmc::Rational(24000, 1001), true, name).isError);
  EXPECT_EQ(name, "smpteTC23976drop");
  EXPECT_EQ(timeFormatName(Kmc::Rational(24, 1), true, name).code, 1600);
  EXPECT_EQ(timeFormatName(Kmc::Rational(47, 2), false, name).message, "Unknown timecode rate 23.5");
  int rate = 0;
  bool fractional = false, drop = false;
  EXPECT_EQ(lookUpTimeFormat("23976Timecode", rate, fractional, drop).message, "Unknown time format `23976Timecode'");

  // 23.976 without drop frame writes no timecode at all, so the packet reads back.
  KovaMetadataContainer c;
  c.videoFrameRate.assign(Kmc::Rational(24000, 1001));
  c.timecode.assign({});
  c.timecodeRate.assign(24);
  const std::string packet = write(c);
  EXPECT_EQ(packet.find("timeValue"), std::string::npos);
  KovaMetadataContainer back;
  EXPECT_FALSE(Kmc::readXmpPacket(packet.c_str(), back).isError);
}

TEST(XmpPacket, ValueEncodings) {
  using namespace Kmc::XmpValueEncodings;
  Kmc::Rational r;
  // Repeated slashes count as one separator, but there must be exactly two numbers: one or three
  // are refused.
  EXPECT_FALSE(readRational("3//4", r).isError);
  EXPECT_EQ(r.n, 3);
  EXPECT_EQ(r.d, 4u);
  EXPECT_TRUE(readRational("3", r).isError);
  EXPECT_TRUE(readRational("3/4/5", r).isError);
  EXPECT_EQ(gpsText(10.5f, "NS"), "10,29,60N");
  // A negative value selects the second letter of the pair, and the number is written without a
  // sign.
  EXPECT_EQ(gpsText(-48.1375f, "EW"), "48,8,15W");
  const float expected = 48 + 8 / 60.0f + 15 / 3600.0f;
  // The same position in four spellings: whole seconds, decimal minutes, decimal seconds and
  // decimal degrees. 8.25 minutes is 8 minutes 15 seconds, and 48 + 8.25 / 60 = 48.1375.
  for (const char* text : {"48,8,15N", "48,8.25N", "48,8,15.0N", "48.1375N"}) {
    float degrees = 0;
    ASSERT_TRUE(parseGps(text, degrees)) << text;
    // Neighbouring floats near 48 are about 0.000004 apart, so this tolerance allows only a few
    // rounding steps.
    EXPECT_NEAR(degrees, expected, 1e-5) << text;
  }
  float degrees = 0;
  ASSERT_TRUE(parseGps("48,8,15S", degrees));
  EXPECT_NEAR(degrees, -expected, 1e-5);
  // Refused are wrong separators, a letter without a number, a fourth part, and stray letters
  // inside a number.
  for (const char* text : {"48;8;15N", "N", "48,8,15,1N", "4x,8,15N", "48.1x5N"}) EXPECT_FALSE(parseGps(text, degrees)) << text;
}

TEST(KovaMetadataContainer, DefaultsAndOwnedTexts) {
  KovaMetadataContainer c;
  // Some members start out marked as set, while others carry a default value but stay unset. The
  // flag and the value must therefore be checked separately.
  EXPECT_TRUE(c.screenAreaCenter.set);
  EXPECT_TRUE(c.screenAreaWidth.set);
  EXPECT_FLOAT_EQ(c.screenAreaWidth.value, 1.0f);
  EXPECT_FALSE(c.videoFrameRate.set);
  EXPECT_EQ(c.videoFrameRate.value.n, 1);
  EXPECT_EQ(c.originalImageFlag.value, 1);
  EXPECT_FLOAT_EQ(c.LookSaturation.value, 1.0f);
  c.setKovaUuid("first");
  // Changing the copy must not reach the original, so each container needs its own text.
  KovaMetadataContainer copy = c;
  copy.setKovaUuid("second");
  EXPECT_EQ(c.KovaUuid.value, "first");
  // The argument points into the very string being replaced, so the setter must not destroy the
  // old text before it has read the new one.
  c.setKovaUuid(c.KovaUuid.value.c_str());
  EXPECT_EQ(c.KovaUuid.value, "first");
  KovaMetadataContainer& same = c;
  // Assigning a container to itself must keep its texts intact.
  c = same;
  EXPECT_EQ(c.KovaUuid.value, "first");
}

namespace {

// Gives every member a value of its own that the XMP forms carry exactly.
struct Filler {
  // Advanced by the caller after each member, so neighbours get different values and a swap
  // between two members of one type shows up. Flags are the exception, being simply true.
  int index = 0;
  void operator()(Kmc::Field<std::string>& f) { f.assign("text " + std::to_string(index)); }
  void operator()(Kmc::Field<int32_t>& f) { f.assign(1000 + index); }
  // Halves and quarters are exact in binary, which lets the round trip be compared with == instead
  // of a tolerance.
  void operator()(Kmc::Field<float>& f) { f.assign(0.5f + static_cast<float>(index)); }
  void operator()(Kmc::Field<bool>& f) { f.assign(true); }
  void operator()(Kmc::Field<uint16_t>& f) { f.assign(static_cast<uint16_t>(60000 + index)); }
  // 100 + index must stay at or below 255, so members of this type need an index of at most 155;
  // beyond that the cast wraps and values may repeat.
  void operator()(Kmc::Field<uint8_t>& f) { f.assign(static_cast<uint8_t>(100 + index)); }
  void operator()(Kmc::Field<Kmc::Vec2>& f) { f.assign({0.25f + static_cast<float>(index), 0.5f}); }
  void operator()(Kmc::Field<Kmc::Vec3>& f) { f.assign({0.25f, 1.5f + static_cast<float>(index), -2.0f}); }
  void operator()(Kmc::Field<Kmc::Location>& f) { f.assign({}); f.value.x = static_cast<float>(index); f.value.z = -0.5f; }
  void operator()(Kmc::Field<Kmc::Direction>& f) { f.assign({0.5f, static_cast<float>(index), -1.0f}); }
  void operator()(Kmc::Field<Kmc::Box>& f) { f.assign({{10.0f, 20.0f}, {1930.0f, 1100.0f}}); }
  void operator()(Kmc::Field<Kmc::Chromaticities>& f) {
    // All of these are multiples of 1/64, so they too are exact floats.
    f.assign({{0.625f, 0.375f}, {0.25f, 0.5f}, {0.125f, 0.0625f}, {0.3125f, 0.328125f}});
  }
  void operator()(Kmc::Field<Kmc::Rational>& f) { f.assign(Kmc::Rational(24, 1)); }
  void operator()(Kmc::Field<Kmc::TimecodeRecord>& f) {
    f.assign({});
    // The three words must agree, because reading works out the count and the rate again from the
    // text. For 01:02:03:04 the count is 4 + 24 * (3 + 120 + 3600) = 89356, and 24000 means 24
    // frames per second without drop-frame.
    f.value.words[0] = 0x01020304;
    f.value.words[1] = 4 + 24 * (3 + 60 * 2 + 3600 * 1);
    f.value.words[2] = 24000;
  }
};

// Handles members whose type has its own ==. For the structures below, the plain overloads win
// over the template, since a non-template function is preferred when both match equally well.
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}
bool same(const Kmc::Vec2& a, const Kmc::Vec2& b) { return a.x == b.x && a.y == b.y; }
bool same(const Kmc::Vec3& a, const Kmc::Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const Kmc::Location& a, const Kmc::Location& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const Kmc::Direction& a, const Kmc::Direction& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// Composite types are compared through the overloads of their parts, so those must be declared
// before them.
bool same(const Kmc::Box& a, const Kmc::Box& b) { return same(a.min, b.min) && same(a.max, b.max); }
bool same(const Kmc::Chromaticities& a, const Kmc::Chromaticities& b) {
  return same(a.red, b.red) && same(a.green, b.green) && same(a.blue, b.blue) && same(a.white, b.white);
}
bool same(const Kmc::Rational& a, const Kmc::Rational& b) { return a.n == b.n && a.d == b.d; }
// Comparing the whole array includes the frame count, which the reader recomputes.
bool same(const Kmc::TimecodeRecord& a, const Kmc::TimecodeRecord& b) {
  return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words));
}

}  // namespace

TEST(XmpPacket, EveryMemberRoundTrips) {
  KovaMetadataContainer source;
  Filler fill;
// Expanded once for each entry of the container's member list, so a new member is covered without
// a change here. A member of a new type needs a matching overload in Filler, and one in same if it
// has no ==.
#define KMC_FILL(type, name, initial) \
  fill(source.name);                  \
  ++fill.index;
  KMC_CONTAINER_MEMBERS(KMC_FILL)
#undef KMC_FILL
  // Members whose forms take only some values.
  source.lineOrder.assign(1);
  source.acesImageContainerFlag.assign(1);
  source.originalImageFlag.assign(1);
  // The generic text from the filler would not be readable as a date.
  source.setText(source.capDate, "2026-01-02 03:04:05");
  source.utcOffset.assign(-3600);
  // The rate has to match the 24000 in the filled timecode record and the 24/1 video frame rate.
  source.timecodeRate.assign(24);
  source.ISOSpeed.assign(800);
  // 48 degrees 30 minutes and 11 degrees 15 minutes need no fraction of a second; the negative
  // longitude also checks the direction letter.
  source.latitude.assign(48.5f);
  source.longitude.assign(-11.25f);
  source.altitude.assign(-12.5f);
  source.ExposureTime.assign(0.5f);
  source.videoPixelAspectRatio.assign(2.0f);

  KovaMetadataContainer back;
  const std::string packet = write(source);
  const Kmc::ErrorValue read = Kmc::readXmpPacket(packet.c_str(), back);
  ASSERT_FALSE(read.isError) << read.message;
// Requires the set flag as well as the value, since a member lost on the way could otherwise still
// match by its default. The two coordinates are let through here and checked with a tolerance
// below, as their text form can cost a little precision.
#define KMC_COMPARE(type, name, initial)                                                      \
  EXPECT_TRUE(back.name.set) << #name;                                                        \
  EXPECT_TRUE(same(back.name.value, source.name.value) || std::string(#name) == "latitude" || \
              std::string(#name) == "longitude")                                              \
      << #name;
  KMC_CONTAINER_MEMBERS(KMC_COMPARE)
#undef KMC_COMPARE
  EXPECT_NEAR(back.latitude.value, 48.5f, 1e-4);
  EXPECT_NEAR(back.longitude.value, -11.25f, 1e-4);
}

TEST(XmpPacket, ThreadsStartAndStopTheToolkitIndependently) {
  // The threads only count failures, and the main thread asserts on the total once they have
  // finished.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes it while threads may still
    // be starting. The counter is captured by reference and outlives the threads, which are joined
    // before the test returns.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 25; ++i) {
        KovaMetadataContainer source;
        // The text is unique to thread and round, so data leaking from one thread's packet into
        // another shows up as a mismatch.
        source.setKovaUuid(("thread " + std::to_string(t) + " packet " + std::to_string(i)).c_str());
        source.wbKelvin.assign(3200 + i);
        char* packet = nullptr;
        if (Kmc::writeXmpPacket(&packet, source, 1, 10).isError) {
          ++failures;
          // Without a packet there is nothing to read back, so the round ends here and is counted
          // once.
          continue;
        }
        KovaMetadataContainer back;
        if (Kmc::readXmpPacket(packet, back).isError || back.KovaUuid.value != source.KovaUuid.value ||
            back.wbKelvin.value != 3200 + i)
          ++failures;
        // Freed only after reading, which works directly on this buffer.
        std::free(packet);
      }
    });
  }
  // Joining comes before the total is read, so all 4 * 25 = 100 rounds are included; destroying a
  // thread that is still joinable would end the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}
