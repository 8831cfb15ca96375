/*
 * Checks what OpenExrUtil reads from EXR headers by writing small files, extracting them and
 * comparing rows by group title and entry name. The fixture holds one temporary folder and one
 * extractor per test. Its helpers form a chain: a file is written, extract turns it into groups,
 * entry picks a row, and key tells which attribute the row is credited to. Files come from the EXR
 * library, from the exrstdattr tool or from hand-built bytes, so that valid, typed and malformed
 * headers are all covered. Failing files must give one message and leave the caller's groups as
 * they were.
 */
#include <gtest/gtest.h>

#include <OpenEXR/ImfBoxAttribute.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfVecAttribute.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "ExtractorTestSupport.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenExrUtil.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataGroup.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using ExtractorTest::writeExr;

class OpenExrUtilTest : public ::testing::Test {
 protected:
  // Reads the frame-line setting at the moment of the call, so a test that changes the extractor's
  // settings has to do it before calling this. A failed extraction is recorded without stopping
  // the test, and whatever groups exist are still returned.
  std::vector<MetaDataGroup> extract(const std::string& path) {
    std::vector<MetaDataGroup> groups;
    EXPECT_TRUE(OpenExrUtil(path, &extractor, extractor.getFramelineOutput()).extractMetaData(groups));
    return groups;
  }
  // Looks for the first group that has both the title and the entry, so a second group of the same
  // title is still searched when the first lacks the name. The row is returned by value, which
  // lets callers pass the temporary result of extract directly.
  static MetaDataEntry entry(const std::vector<MetaDataGroup>& groups, const std::string& title,
                                   const std::string& name) {
    for (const MetaDataGroup& group : groups)
      if (group.name == title && group.indexOf(name) >= 0) return group.getEntry(name);
    ADD_FAILURE() << title << " / " << name << " missing";
    return MetaDataEntry(name, "", "", "", {});
  }
  static std::string key(const MetaDataEntry& row) {
    auto found = row.attributes.find("QTKEY");
    return found == row.attributes.end() ? "<none>" : found->second;
  }
  // The file after exrstdattr added the given attributes to a plain one.
  std::string withStdAttributes(const std::vector<std::string>& arguments) {
    const std::string plain = folder.file("plain.exr");
    const std::string out = folder.file("attributes.exr");
    writeExr(plain);
    std::vector<std::string> command = {"exrstdattr"};
    // The options go before the two paths, because exrstdattr takes its input and output files
    // last, in that order.
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back(plain);
    command.push_back(out);
    // A tool that is missing or fails marks the test as failed here, but the path is returned all
    // the same, so later failures about missing rows may only be its consequence.
    EXPECT_EQ(TestSupport::runProgram(command), 0);
    return out;
  }

  TestSupport::TemporaryFolder folder;
  // GoogleTest builds a new fixture for each test, so settings changed on this extractor in one
  // test do not reach the next.
  MetaDataExtractor extractor;
};

TEST_F(OpenExrUtilTest, PlainFileGivesTheElevenGroups) {
  // The corners of an EXR window are both inclusive: 0 to 1919 is 1919 - 0 + 1 = 1920 pixels wide,
  // and 0 to 1079 is 1080 high.
  writeExr(folder.file("plain.exr"), {}, Imath::Box2i({0, 0}, {1919, 1079}));
  const auto groups = extract(folder.file("plain.exr"));
  std::vector<std::string> titles;
  for (const MetaDataGroup& group : groups) titles.push_back(group.name);
  // The order is part of the expectation, not just the set of titles: the checks below index
  // groups[0] as the time code and groups[9] as the frame lines.
  EXPECT_EQ(titles, (std::vector<std::string>{"Time Code", "Clip Information", "Camera Device Information",
                                              "Image Data Information", "Image Content Information",
                                              "Lens Information", "VFX Information", "Sound Information",
                                              "Camera Information", "Frame Line Information",
                                              "Noise Reduction Information"}));
  EXPECT_EQ(entry(groups, "Image Data Information", "Image Width").value, "1920");
  EXPECT_EQ(entry(groups, "Image Data Information", "Image Height").value, "1080");
  EXPECT_EQ(key(entry(groups, "Image Data Information", "Image Width")), "dataWindow");
  EXPECT_EQ(entry(groups, "Image Content Information", "Lens Squeeze").value, "1.000");
  // A row can carry its key with no value: the lens row names its source attributes even though
  // the file has none of them. The reel row further down is the opposite case, with no attributes
  // at all.
  const MetaDataEntry lens = entry(groups, "Lens Information", "Lens Model");
  EXPECT_EQ(lens.value, "");
  EXPECT_EQ(key(lens), "lensModel[Make]");
  // Two spaces are what is left when make, model and firmware version are joined by spaces and all
  // three are empty. With only the firmware missing, the exrstdattr test expects "KOVA R1 " with
  // one trailing space.
  EXPECT_EQ(entry(groups, "Camera Device Information", "Recorder Type").value, "  ");
  // Without the product attributes both rows read as unset.
  EXPECT_EQ(entry(groups, "Camera Device Information", "Camera Product").value, "--");
  EXPECT_EQ(entry(groups, "Camera Device Information", "Camera SubProduct").value, "--");
  EXPECT_EQ(key(entry(groups, "Camera Device Information", "Camera SubProduct")), "com.kova.camera.SubProduct");
  const MetaDataEntry reel = entry(groups, "Clip Information", "Reel");
  EXPECT_EQ(reel.value, "");
  EXPECT_TRUE(reel.attributes.empty());
  // The frame-line rows exist even in a file without any frame-line attribute; their values then
  // read "--".
  EXPECT_EQ(groups[9].entries.size(), 52u);
  EXPECT_EQ(entry(groups, "Frame Line Information", "Frame Line 1A Left").value, "--");
  // No key here because this extractor's frame-line output is left at its default.
  // FramelineKeysAndHexMessages turns it on and expects the key on the same row.
  EXPECT_EQ(key(entry(groups, "Frame Line Information", "Frame Line 1A Left")), "<none>");
  ASSERT_EQ(groups[0].entries.size(), 1u);
  EXPECT_EQ(groups[0].entries[0].name, "Master TC");
}

// Attributes written by an independent tool: the standard ones and the
// camera's own strings, ints and floats.
TEST_F(OpenExrUtilTest, AttributesFromExrstdattr) {
  // The time code is a packed hexadecimal word with two digits per field: in the last byte, 0x44,
  // bit 0x40 is the drop-frame flag and the rest is frame 04. The frame-line value 65548 is 65536
  // + 12, and the row is expected to show 12. ImageOrient is deliberately a float here, where
  // LibraryTypedAttributes uses a string.
  const std::string path = withStdAttributes(
      {"-timeCode", "01020344", "0", "-framesPerSecond", "24000", "1001", "-capDate",
       "2019:05:06 10:11:12", "-expTime", "0.02", "-isoSpeed", "800", "-focus", "2.5", "-string", "reelName",
       "A001", "-string", "cameraIdentifier", "ABCDEFG", "-string", "lensModel", "Prime 35", "-string",
       "lensMake", "Optica", "-string", "recorderMake", "KOVA", "-string", "recorderModel", "R1", "-float",
       "com.kova.camera.ExposurePhase", "0.5", "-float", "com.kova.camera.LensLinearIris", "4.0", "-int",
       "com.kova.camera.NR.Applied", "1", "-int", "com.kova.camera.DiagUsrPxlMpAct", "257", "-int",
       "interim.camera.wbKelvin", "5600", "-string", "com.kova.camera.LdsLagType", "NONE", "-int",
       "com.kova.camera.LdsEncZoomRaw", "-12", "-string", "com.kova.camera.UnitPref", "Metric", "-string",
       "com.kova.camera.UnitPrefHr", "Meters", "-float", "com.kova.camera.ImageOrient", "2", "-string",
       "com.kova.camera.FrmLn1AName", "Wide", "-int", "com.kova.camera.FrmLn1ALeft", "65548"});
  std::string listing;
  // Confirms with a separate reader that the time code really is in the file, so that a mismatch
  // further down points at the extraction and not at the preparation.
  ASSERT_EQ(TestSupport::runProgram({"exrheader", path}, &listing), 0);
  EXPECT_NE(listing.find("time 01:02:03:04"), std::string::npos) << listing;

  const auto groups = extract(path);
  struct Case {
    const char* group;
    const char* name;
    const char* value;
    // The key expected in QTKEY, which need not be the name of the attribute that supplied the
    // value: the linear iris comes from LensLinearIris but is reported under "aperture".
    const char* key;
  };
  // Several values are converted on the way: 24000/1001 frames per second becomes 23.976, 0.02 s
  // becomes 20.000 ms, a phase of 0.5 becomes 50.000 and a linear iris of 4.0 becomes 4000. The
  // float orientation gives an empty value and no key.
  const Case cases[] = {
      {"Camera Device Information", "Master TC", "01:02:03:04", "timeCode"},
      {"Camera Device Information", "Master TC Drop Frame", "yes", "timeCode"},
      {"Camera Device Information", "Sensor FPS", "23.976", "framesPerSecond"},
      {"Camera Device Information", "System Image Creation Date", "2019:05:06", "capDate"},
      {"Camera Device Information", "System Image Creation Time", "10:11:12", "capDate"},
      {"Camera Device Information", "Exposure Time", "20.000 ms", "expTime"},
      {"Camera Device Information", "Exposure Phase", "50.000", "com.kova.camera.ExposurePhase"},
      {"Camera Device Information", "Camera ID", "DEFG", "cameraIdentifier"},
      {"Camera Device Information", "Recorder Type", "KOVA R1 ", "recorderMake[Model,FirmwareVersion]"},
      {"Clip Information", "Reel", "A001", "reelName"},
      {"Image Content Information", "Exposure Index ASA", "800", "isoSpeed"},
      {"Image Content Information", "White Balance", "5600", "interim.camera.wbKelvin"},
      {"Image Content Information", "Image Orientation", "", "<none>"},
      {"Lens Information", "Lens Model", "Optica Prime 35", "lensModel[Make]"},
      {"Lens Information", "Lens Focus Distance", "2.5", "focus"},
      {"Lens Information", "Lens Linear Iris", "4000", "aperture"},
      {"Lens Information", "Lds Lag Type", "0", "com.kova.camera.LdsLagType"},
      {"Lens Information", "RawEncoderFocal RawLds", "-12", "com.kova.camera.LdsEncFocalRaw"},
      {"Lens Information", "Lens Distance Unit", "Meters", "com.kova.camera.UnitPref"},
      {"Camera Information", "User Pixel Masking", "ON", "com.kova.camera.DiagUsrPxlMpAct"},
      {"Noise Reduction Information", "Noise Reduction Applied", "KOVA", "com.kova.camera.NR.Applied"},
      {"Frame Line Information", "Frame Line 1A Name", "Wide", "<none>"},
      {"Frame Line Information", "Frame Line 1A Left", "12", "<none>"},
      {"Time Code", "Master TC", "01:02:03:04", "timeCode"},
  };
  for (const Case& c : cases) {
    const MetaDataEntry row = entry(groups, c.group, c.name);
    EXPECT_EQ(row.value, c.value) << c.name;
    EXPECT_EQ(key(row), c.key) << c.name;
  }
  // The iris text is derived from the same attribute as the linear iris: 4.0 scaled by 1000 is the
  // 4000 passed to irisToText.
  EXPECT_EQ(entry(groups, "Lens Information", "Lens Iris").value, KovaRawMeta::irisToText(4000));
}

TEST_F(OpenExrUtilTest, LibraryTypedAttributes) {
  const std::string path = folder.file("typed.exr");
  writeExr(
      path,
      [](Imf::Header& header) {
        // The vector's x component is expected as the red factor and z as the blue one; three
        // different numbers make a swapped component visible.
        header.insert("com.kova.camera.WbFactor", Imf::V3fAttribute(Imath::V3f(1.5f, 1.0f, 2.25f)));
        header.insert("com.kova.camera.ImageOrient", Imf::StringAttribute("Flipped"));
        header.insert("com.kova.camera.Product", Imf::IntAttribute(4));
        // Zero is a present value and gives an empty text, whereas a file without the attribute
        // gives "--", as the plain-file test expects.
        header.insert("com.kova.camera.SubProduct", Imf::IntAttribute(0));
      },
      Imath::Box2i({100, 100}, {1919, 1079}));
  const auto groups = extract(path);
  // With a window that does not start at zero the size must come from both corners: 1919 - 100 + 1
  // = 1820, and 1079 - 100 + 1 = 980.
  EXPECT_EQ(entry(groups, "Image Data Information", "Image Width").value, "1820");
  EXPECT_EQ(entry(groups, "Image Data Information", "Image Height").value, "980");
  EXPECT_EQ(entry(groups, "Image Content Information", "WB Factor R").value, "1.500000");
  EXPECT_EQ(entry(groups, "Image Content Information", "WB Factor B").value, "2.250000");
  EXPECT_EQ(entry(groups, "Image Content Information", "Image Orientation").value, "Flipped");
  EXPECT_EQ(entry(groups, "Camera Device Information", "Camera Product").value, "Olvaro");
  EXPECT_EQ(entry(groups, "Camera Device Information", "Camera SubProduct").value, "");
}

TEST_F(OpenExrUtilTest, CameraIdentifierAndCaptureDateTexts) {
  struct Case {
    std::string identifier, expected;
  };
  // Only the last four characters of a longer identifier are kept; one of four or fewer is shown
  // whole, and an empty one stays empty.
  for (const Case& c : {Case{"ABCDEFG", "DEFG"}, Case{"ABCD", "ABCD"}, Case{"AB", "AB"}, Case{"", ""}}) {
    writeExr(folder.file("id.exr"), [&](Imf::Header& h) { h.insert("cameraIdentifier", Imf::StringAttribute(c.identifier)); });
    EXPECT_EQ(entry(extract(folder.file("id.exr")), "Camera Device Information", "Camera ID").value, c.expected);
  }
  struct DateCase {
    std::string text, date, time;
  };
  // The text is split at its first space, and further spaces before the time are skipped. Without
  // a space neither part is filled, not even the date; a trailing space is enough to give the date
  // alone, and a leading space leaves both empty.
  for (const DateCase& c : {DateCase{"2019:05:06 10:11:12", "2019:05:06", "10:11:12"},
                            DateCase{"2019:05:06  10:11:12", "2019:05:06", "10:11:12"},
                            DateCase{"2019:05:06", "", ""}, DateCase{"2019:05:06 ", "2019:05:06", ""},
                            DateCase{" 2019:05:06 10:11:12", "", ""}}) {
    writeExr(folder.file("date.exr"), [&](Imf::Header& h) { h.insert("capDate", Imf::StringAttribute(c.text)); });
    const auto groups = extract(folder.file("date.exr"));
    EXPECT_EQ(entry(groups, "Camera Device Information", "System Image Creation Date").value, c.date) << c.text;
    EXPECT_EQ(entry(groups, "Camera Device Information", "System Image Creation Time").value, c.time) << c.text;
  }
}

TEST_F(OpenExrUtilTest, FramelineKeysAndHexMessages) {
  writeExr(folder.file("plain.exr"));
  extractor.setFramelineOutput(true);
  extractor.setHexOutput(true);
  // Has to be attached before the extraction, whose messages it collects.
  ExtractorTest::Messages messages(extractor);
  const auto groups = extract(folder.file("plain.exr"));
  EXPECT_EQ(key(entry(groups, "Frame Line Information", "Frame Line 1A Left")), "com.kova.camera.FrmLn1ALeft");
  EXPECT_EQ(key(entry(groups, "Frame Line Information", "Frame Line 2C V Hint")), "com.kova.camera.FrmLn2CVLnLen");
  EXPECT_EQ(key(entry(groups, "Frame Line Information", "Frame Line File 2")), "com.kova.camera.FrmLnFilename2");
  const std::vector<std::string> texts = messages.at(1);
  // Stops the test if fewer than two messages came, since the next lines index the first two.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Exr: " + folder.file("plain.exr") + " version: 2, flags 0x0\n");
  EXPECT_EQ(texts[1], " Key: channels\n");
}

TEST_F(OpenExrUtilTest, ExistingGroupsStayBehindTheTimeCode) {
  writeExr(folder.file("plain.exr"));
  // Calls the extraction directly because the helper starts from an empty list, and this test
  // needs a group already present. The time code is put in front of it and the other ten groups
  // behind it: 1 + 1 + 10 = 12.
  std::vector<MetaDataGroup> groups = {MetaDataGroup("Earlier")};
  ASSERT_TRUE(
      OpenExrUtil(folder.file("plain.exr"), &extractor, extractor.getFramelineOutput()).extractMetaData(groups));
  ASSERT_EQ(groups.size(), 12u);
  EXPECT_EQ(groups[0].name, "Time Code");
  EXPECT_EQ(groups[1].name, "Earlier");
  EXPECT_EQ(groups[2].name, "Clip Information");
}

TEST_F(OpenExrUtilTest, BadFilesReportAndLeaveGroups) {
  writeExr(folder.file("plain.exr"));
  const auto size = std::filesystem::file_size(folder.file("plain.exr"));
  // Cuts a copy of a valid file to a third of its size, so the start still looks like EXR and the
  // failure comes from the missing remainder.
  std::filesystem::copy_file(folder.file("plain.exr"), folder.file("cut.exr"));
  std::filesystem::resize_file(folder.file("cut.exr"), size / 3);
  // The explicit length of 16 keeps the zero bytes, at the first of which a plain C string would
  // end. The temporary stream is closed at the end of the statement, before the file is read.
  std::ofstream(folder.file("png.exr"), std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  for (const char* name : {"cut.exr", "png.exr", "missing.exr"}) {
    // A new extractor for each file keeps the message count at one per file.
    MetaDataExtractor reporting;
    ExtractorTest::Messages messages(reporting);
    std::vector<MetaDataGroup> groups = {MetaDataGroup("Earlier")};
    EXPECT_FALSE(OpenExrUtil(folder.file(name), &reporting, reporting.getFramelineOutput()).extractMetaData(groups))
        << name;
    // The time-code group goes in front of existing ones on success, so a single unchanged
    // "Earlier" also shows that nothing was inserted before the failure.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "Earlier");
    ASSERT_EQ(messages.all().size(), 1u) << name;
    EXPECT_NE(messages.all()[0].second.find(name), std::string::npos);
  }
}

// An attribute size larger than the file is refused before the library
// allocates it: a 104-byte file must not cost gigabytes.
TEST_F(OpenExrUtilTest, AttributeSizesBeyondTheFileAreRefusedFirst) {
  // Writes a 32-bit value as four bytes, lowest first, which is the byte order of EXR files
  // whatever the machine running the test.
  auto word = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // Builds only the head of an attribute: name and type, each ended by a zero byte, then the
  // claimed size. The caller appends the value, or leaves it out to make the claim false.
  auto attribute = [&](const std::string& name, const std::string& type, uint32_t size) {
    return name + '\0' + type + '\0' + word(size);
  };
  const std::string magic = word(20000630);
  // A correct attribute put before a bad one, so that the check has to step over it by its size to
  // reach the next.
  const std::string small = attribute("comments", "string", 2) + "ok";
  struct Case {
    const char* name;
    std::string bytes;
    // A part of the expected message, with the size in decimal as a signed number: 0xFFFFFFF0
    // appears as -16. For the wide window it is (0x10000000 + 1) pixels of 4 bytes, 1073741828.
    const char* reason;
  } cases[] = {
      {"huge.exr", magic + word(2) + attribute("channels", "chlist", 0x70000000), "\"channels\" claims 1879048192 bytes"},
      {"negative.exr", magic + word(2) + small + attribute("owner", "string", 0xFFFFFFF0), "\"owner\" claims -16 bytes"},
      {"multipart.exr", magic + word(0x1002) + small + '\0' + attribute("name", "string", 0x7FFFFFFF),
       "\"name\" claims 2147483647 bytes"},
      // The library reads a name of up to 255 characters whatever the flags
      // say, and a channel list to its end whatever its size field says:
      // the sizes are found where the library finds them.
      {"longname.exr", magic + word(2) + attribute(std::string(40, 'n'), "blob", 0x60000000),
       "claims 1610612736 bytes"},
      {"chlist.exr", magic + word(2) + attribute("channels", "chlist", 1) + "R" + '\0' + std::string(16, '\1') + '\0' +
                         attribute("after", "blob", 0x60000000),
       "\"after\" claims 1610612736 bytes"},
      // Every size fits, but the line buffers of so wide a window would not.
      {"wide.exr", magic + word(2) + attribute("channels", "chlist", 19) + "R" + '\0' + word(2) + word(0) + word(1) +
                       word(1) + '\0' + attribute("dataWindow", "box2i", 16) + word(0) + word(0) + word(0x10000000) +
                       word(0) + '\0',
       "one block of pixels would take 1073741828 bytes"},
  };
  for (Case& c : cases) {
    // Pads each header with zeros to the same 104 bytes; they are all shorter than that, so
    // nothing is cut off. This is why the loop takes the cases by non-const reference.
    c.bytes.resize(104, '\0');
    std::ofstream(folder.file(c.name), std::ios::binary) << c.bytes;
    MetaDataExtractor reporting;
    ExtractorTest::Messages messages(reporting);
    std::vector<MetaDataGroup> groups;
    EXPECT_FALSE(OpenExrUtil(folder.file(c.name), &reporting, reporting.getFramelineOutput()).extractMetaData(groups))
        << c.name;
    EXPECT_TRUE(groups.empty());
    // Exactly one message per file: a refusal must not be followed by a second report from the
    // library.
    ASSERT_EQ(messages.all().size(), 1u) << c.name;
    EXPECT_NE(messages.all()[0].second.find(c.reason), std::string::npos) << messages.all()[0].second;
  }
}

TEST(OpenExrUtilLagType, Texts) {
  // The match is exact: lower case or a trailing space falls through to "--", the same text as for
  // "UNKNOWN" and for an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"UNKNOWN", "--"}, {"NONE", "0"}, {"CONSTANT", "1"}, {"none", "--"}, {"NONE ", "--"}, {"", "--"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(OpenExrUtil::lagTypeToText(text), expected) << text;
}

}  // namespace
