/*
 * Checks that per-frame records and headers update the rows of metadata groups built from the
 * first frame. A Python script writes binary records and headers together with the expected texts
 * as JSON, and each frame is run through the updaters and compared with them. The second test
 * builds its input by hand to cover values taken from the header, a unit conversion that depends
 * on the version, and groups that lack rows. Updaters replace existing rows; they must not add,
 * drop or reorder any.
 */
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <cstring>

#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/HeaderText.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/PerFrameMetadataUpdates.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace KovaRawMeta {

namespace {

constexpr int kFrames = 1000;

MetaDataGroup& groupNamed(std::vector<MetaDataGroup>& groups, const std::string& title) {
  for (MetaDataGroup& group : groups)
    if (group.name == title) return group;
  // Throwing makes a missing group fail the test at once. The returned reference points into the
  // vector, so the vector must not grow while it is in use.
  throw std::runtime_error("no group " + title);
}

std::vector<std::string> namesOf(const std::vector<MetaDataGroup>& groups) {
  std::vector<std::string> names;
  // Group and row names in order, without values, so two lists are equal exactly when the layout
  // is unchanged.
  for (const MetaDataGroup& group : groups)
    for (const MetaDataEntry& entry : group.entries) names.push_back(group.name + "/" + entry.name);
  return names;
}

// The first frame's groups as a QuickTime reader builds them.
std::vector<MetaDataGroup> firstFrameGroups(bool hex) {
  KovaFileHeaderV3 header;
  // Bytes of 0xFF stand for unset fields, so the rows start out without real values and a value
  // seen later must come from an update.
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  header.setU32(884, 0);
  std::vector<MetaDataGroup> groups = headerToGroups(header, hex);
  MetaDataGroup timecode(kTimeCodeTitle);
  // These rows start empty but have to exist, since the updaters fill rows and do not create them.
  timecode.entries.emplace_back("Generated TC", "", "", "", MetaDataEntry::Attributes{});
  timecode.entries.emplace_back("Recording Flags", "", "", "", MetaDataEntry::Attributes{});
  groups.push_back(timecode);
  return groups;
}

void updateFrame(std::vector<MetaDataGroup>& groups, const DynamicMetadataRecord& record,
                 const KovaFileHeaderV3& header, bool hex) {
  // Each updater works on its own group. The flag true selects the record as the source; the
  // matching header section is passed along where the updater takes one.
  updateWhiteBalanceFactors(record, groupNamed(groups, kImageContentInformationTitle), true, hex);
  updateCameraDeviceEntries(record, groupNamed(groups, kCameraDeviceInformationTitle),
                            sectionOf<CameraDeviceInformation>(header), true, hex);
  updateLensEntries(record, groupNamed(groups, kLensDataInformationTitle), sectionOf<LensDataInformation>(header),
                    true, "", hex);
  updateCameraTiltRoll(record, groupNamed(groups, kVfxInformationTitle), sectionOf<VfxInformation>(header), true, hex);
  updateTimecodeAndRecordingFlags(record, groupNamed(groups, kTimeCodeTitle), "01:00:00:00", hex);
}

}  // namespace

TEST(PerFrameMetadataUpdates, PythonRecordsReplaceRowsOverAThousandFrames) {
  TestSupport::TemporaryFolder folder("lumora-frame-records");
  // The script gets the output folder and the frame count, and must exit with 0 before its files
  // are read.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), LUMORA_TEST_DATA_DIR "/frame_records.py",
                                     folder.path(), std::to_string(kFrames)}),
            0);
  const std::string records = TestSupport::readFile(folder.file("records.bin"));
  const std::string headers = TestSupport::readFile(folder.file("headers.bin"));
  // Exact sizes are required because the loop copies blocks at frame * kSize without further
  // checks; a short file would be read past its end.
  ASSERT_EQ(records.size(), size_t{DynamicMetadataRecord::kSize} * kFrames);
  ASSERT_EQ(headers.size(), size_t{KovaFileHeaderV3::kSize} * kFrames);
  boost::property_tree::ptree expected;
  boost::property_tree::read_json(folder.file("frames.json"), expected);

  const bool hex = true;
  const std::vector<MetaDataGroup> first = firstFrameGroups(hex);
  const std::vector<std::string> firstNames = namesOf(first);
  int frame = 0;
  for (const auto& [unused, facts] : expected) {
    SCOPED_TRACE(frame);
    DynamicMetadataRecord record;
    std::memcpy(record.bytes, records.data() + frame * DynamicMetadataRecord::kSize, DynamicMetadataRecord::kSize);
    KovaFileHeaderV3 header;
    std::memcpy(header.bytes, headers.data() + frame * KovaFileHeaderV3::kSize, KovaFileHeaderV3::kSize);
    // Every frame starts from the untouched first-frame groups, so a value left by an earlier
    // frame cannot hide a missing update.
    std::vector<MetaDataGroup> groups = first;
    updateFrame(groups, record, header, hex);
    // Stops here if the layout changed, before rows are looked up by name.
    ASSERT_EQ(namesOf(groups), firstNames);

    const MetaDataGroup& content = groupNamed(groups, kImageContentInformationTitle);
    const MetaDataGroup& vfx = groupNamed(groups, kVfxInformationTitle);
    const MetaDataGroup& lens = groupNamed(groups, kLensDataInformationTitle);
    const MetaDataGroup& device = groupNamed(groups, kCameraDeviceInformationTitle);
    const bool present = facts.get<bool>("present");
    // When the frame is marked as not present the factors fall back to "--". For tilt, roll and
    // focal length the JSON holds the expected text in either case.
    EXPECT_EQ(content.getEntry("WB Factor R").value, present ? facts.get<std::string>("wbR") : "--");
    EXPECT_EQ(content.getEntry("WB Factor B").value, present ? facts.get<std::string>("wbB") : "--");
    EXPECT_EQ(vfx.getEntry("Camera Tilt").value, facts.get<std::string>("tilt"));
    EXPECT_EQ(vfx.getEntry("Camera Tilt").unit, "degrees");
    EXPECT_EQ(vfx.getEntry("Camera Roll").value, facts.get<std::string>("roll"));
    // The raw bytes are attached only when there is a value behind them.
    EXPECT_EQ(vfx.getEntry("Camera Roll").attributes.count("Hex"), present ? 1u : 0u);
    EXPECT_EQ(lens.getEntry("Lens Focal Length").value, facts.get<std::string>("focal"));
    if (present) {
      EXPECT_EQ(lens.getEntry("Lds Lag Type").value, facts.get<std::string>("lagType"));
      EXPECT_EQ(lens.getEntry("Lds Lag Value").value, facts.get<std::string>("lagValue"));
      // One byte as two upper-case hex digits: a type of 10 is expected as "0A".
      EXPECT_EQ(lens.getEntry("Lds Lag Type").attributes.at("Hex"),
                formatString("%02X", std::stoi(facts.get<std::string>("lagType"))));
    }
    EXPECT_EQ(groupNamed(groups, kTimeCodeTitle).getEntry("Recording Flags").value, facts.get<std::string>("flags"));
    EXPECT_EQ(device.getEntry("Master TC").value, facts.get<std::string>("masterTc"));
    EXPECT_EQ(device.getEntry("Master TC Time Base").value, "25.000");
    EXPECT_EQ(device.getEntry("Master TC").attributes.count("Hex"), 1u);
    // The camera sends exposure per frame only without the model flag.
    EXPECT_EQ(device.getEntry("Exposure Time").value, "--");
    ++frame;
  }
  // The loop runs over the JSON entries, so a list that is too short would pass unnoticed without
  // this count.
  EXPECT_EQ(frame, kFrames);
}

TEST(PerFrameMetadataUpdates, HeaderSourceInchRuleAndMissingRows) {
  DynamicMetadataRecord record;
  std::memset(record.bytes, 0xFF, sizeof record.bytes);
  std::memset(record.bytes, 0, 4);
  KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  // Each hex digit is one decimal digit of the time: 0x12345607 reads as 12:34:56:07. The last
  // pair is shown only when hex output is on.
  header.setU32(384, 0x12345607);
  // Stored in thousandths of a millisecond: 20000 becomes "20.000 ms".
  header.setU32(396, 20000);
  header.setU32(888, 1500);
  header.setU32(884, 0);
  header.setU16(952, 77);
  for (bool hex : {false, true}) {
    std::vector<MetaDataGroup> groups = firstFrameGroups(hex);
    MetaDataGroup& device = groupNamed(groups, kCameraDeviceInformationTitle);
    // With false the values come from the header, although a record is passed as well.
    updateCameraDeviceEntries(record, device, sectionOf<CameraDeviceInformation>(header), false, hex);
    EXPECT_EQ(device.getEntry("System Image Creation Time").value, hex ? "12:34:56:07" : "12:34:56");
    EXPECT_EQ(device.getEntry("Exposure Time").value, "20.000 ms");
    MetaDataGroup& lens = groupNamed(groups, kLensDataInformationTitle);
    updateLensEntries(record, lens, sectionOf<LensDataInformation>(header), false, "3.1", hex);
    EXPECT_EQ(lens.getEntry("Lens Focus Distance").value, "1.500");
    EXPECT_EQ(lens.getEntry("RawEncoderFocus RawLds").value, "77");
    if (hex) {
      // 77 is 0x4D, and the 16-bit field lists its low byte first, hence "4D.00".
      EXPECT_EQ(lens.getEntry("RawEncoderFocus RawLds").attributes.at("Hex"), "4D.00");
    }
  }
  // Source A converts thousandths of an inch for early SUP versions.
  record.bytes[0] = 1;
  // Only the first four of these eight bytes get the distance; the others stay zero instead of
  // 0xFF.
  std::memset(record.bytes + 176, 0, 8);
  const uint32_t focus = 1500;
  std::memcpy(record.bytes + 176, &focus, 4);
  // With version 3.1 the value is divided by 25.4, so 1500 becomes 59.055. Version 5.0 and an
  // empty version divide by 1000, giving 1.500.
  const std::pair<const char*, const char*> sups[] = {{"3.1", "59.055"}, {"5.0", "1.500"}, {"", "1.500"}};
  for (const auto& [sup, text] : sups) {
    MetaDataGroup lens("Lens Information");
    lens.entries.emplace_back("Lens Focus Distance", "", "", "", MetaDataEntry::Attributes{});
    updateLensEntries(record, lens, sectionOf<LensDataInformation>(header), true, sup, false);
    // The group holds a single lens row, so the updater has to skip the other lens values without
    // adding rows for them.
    ASSERT_EQ(lens.entries.size(), 1u);
    EXPECT_EQ(lens.entries[0].value, text) << sup;
  }
}

}  // namespace KovaRawMeta
