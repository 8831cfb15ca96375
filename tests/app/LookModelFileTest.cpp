#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LookModelSignals.h"
#include "app/look/LookModel.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"

namespace LookModelFileTests {

using LMR::LookModel;
using TestSupport::thrownMessage;

namespace {

using Fields = std::map<std::string, std::string>;

// The test tree's independent reader and writer of look files.
std::string runKvlTool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {TestSupport::pythonInterpreter(),
                                      LUMORA_SOURCE_DIR "/tests/colorcore/data/kvl_tool.py"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::string text;
  EXPECT_EQ(TestSupport::runProgram(command, &text), 0) << arguments.front();
  return text;
}

Fields parseLookFile(const std::string& path) {
  Fields fields;
  std::string text = runKvlTool({"parse", path});
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return fields;
}

// The value the parsed file stores for a parameter id.
double storedValue(const Fields& fields, int id) {
  std::vector<std::string> ids;
  std::vector<std::string> values;
  for (auto [text, out] : {std::pair{fields.at("ids"), &ids}, std::pair{fields.at("values"), &values}}) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      out->push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == std::to_string(id)) return std::stod(values[i]);
  }
  ADD_FAILURE() << "no parameter " << id;
  return -1;
}

std::vector<char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct LookState {
  double slope[3];
  double knee;
  bool modified;
  bool userLut;
  std::string lutName;
  RgbTriple<int> lutPoint;

  explicit LookState(LookModel& model) {
    model.getSlope(slope);
    model.getKnee(knee);
    modified = model.isModified();
    userLut = model.isUserLutEnabled();
    lutName = model.getUserLutName();
    lutPoint = model.getLut3d().m_data[33 * 33 * 20 + 33 * 7 + 3];
  }
  bool operator==(const LookState& o) const {
    return slope[0] == o.slope[0] && slope[1] == o.slope[1] && slope[2] == o.slope[2] && knee == o.knee &&
           modified == o.modified && userLut == o.userLut && lutName == o.lutName &&
           lutPoint.r == o.lutPoint.r && lutPoint.g == o.lutPoint.g && lutPoint.b == o.lutPoint.b;
  }
};

class LookModelFileTest : public testing::Test {
 protected:
  TestSupport::TemporaryFolder folder;

  // A look file with a user 3D LUT that swaps red and blue, written by the
  // independent tool.
  std::string craftUserLutLook(const std::string& name, const std::string& fields) {
    std::string path = folder.file(name);
    runKvlTool({"craft", path, "mesh=33", "name=swap.cube", "feature=1", fields});
    return path;
  }
};

TEST_F(LookModelFileTest, SavedLookParsesIndependentlyAndLoadsWithItsValues) {
  LookModel model;
  model.setSlope({1.25, 0.75, 1.5});
  model.setOffset({0.125, 0, -0.25});
  model.setKnee(0.25);
  model.setTargetColorSpace("P3-D65");
  model.setLookInfo("night, cool");
  ASSERT_TRUE(model.isModified());
  const std::string path = folder.file("night.kvl");
  model.saveLookFile(path);
  EXPECT_FALSE(model.isModified());

  Fields fields = parseLookFile(path);
  EXPECT_EQ(fields["magic"], "FLVK");
  EXPECT_EQ(fields["crc_ok"], "1");
  EXPECT_EQ(fields["layout_ok"], "1");
  EXPECT_EQ(fields["feature"], "0");
  EXPECT_EQ(fields["name"], "");
  EXPECT_EQ(fields["lut_offset"], "0");
  EXPECT_EQ(storedValue(fields, 3011), 1.25);
  EXPECT_EQ(storedValue(fields, 3003), -0.25);
  EXPECT_EQ(storedValue(fields, 4002), 0.25);

  LookModel loaded;
  loaded.setModified(true);
  LookModelSignals signals(loaded);
  loaded.loadLookFile(path);
  double slope[3];
  loaded.getSlope(slope);
  EXPECT_EQ(slope[0], 1.25);
  EXPECT_EQ(slope[1], 0.75);
  EXPECT_EQ(slope[2], 1.5);
  double knee = 0;
  loaded.getKnee(knee);
  EXPECT_EQ(knee, 0.25);
  EXPECT_EQ(loaded.getTargetColorSpaceName(), "P3-D65");
  EXPECT_EQ(loaded.getLookInfo(), "night, cool");
  EXPECT_FALSE(loaded.isModified());
  EXPECT_FALSE(loaded.isUserLutEnabled());
  EXPECT_EQ(signals.only({"lookReloaded", "userLut", "modifiedChanged", "cdlChangeMarker"}),
            (std::vector<std::string>{"lookReloaded", "userLutModeChanged(0)", "userLutLoaded(0)",
                                      "modifiedChanged", "cdlChangeMarker(0)", "userLutChangeMarker(0)"}));
  // The derived data is the saved look's.
  std::vector<uint16_t> a(model.getCdlLuts().data, model.getCdlLuts().data + 3 * 65536);
  std::vector<uint16_t> b(loaded.getCdlLuts().data, loaded.getCdlLuts().data + 3 * 65536);
  EXPECT_EQ(a, b);
}

TEST_F(LookModelFileTest, LookWithUserLutLoadsTheLutInForce) {
  const std::string path = craftUserLutLook("swap.kvl", "params=3011:1.5");
  LookModel model;
  LookModelSignals signals(model);
  model.loadLookFile(path);
  EXPECT_TRUE(model.isUserLutEnabled());
  EXPECT_TRUE(model.isUserLutLoaded());
  EXPECT_EQ(model.getUserLutName(), "swap.cube");
  EXPECT_TRUE(model.hasBadLut());
  EXPECT_EQ(signals.only({"userLutModeChanged", "userLutLoaded"}),
            (std::vector<std::string>{"userLutModeChanged(1)", "userLutLoaded(1)"}));
  // The look's 3D LUT is the file's: red and blue swapped.
  const RgbTriple<int>& p = model.getLut3d().m_data[(32 * 33 + 16) * 33 + 0];
  EXPECT_NEAR(p.r, 0, 2);
  EXPECT_NEAR(p.g, 32768, 2);
  EXPECT_NEAR(p.b, 65535, 2);

  // The same file without its LUT leaves the model's user LUT state alone.
  LookModel plain;
  plain.loadLookFileWithoutLut(path);
  EXPECT_FALSE(plain.isUserLutEnabled());
  EXPECT_EQ(plain.getUserLutName(), "");
  EXPECT_FALSE(plain.hasBadLut());
}

// A look file may name its LUT with all 64 bytes of the field and no
// terminating zero: the name goes back into the field shortened, once, with a
// message; the model keeps the whole name.
TEST_F(LookModelFileTest, FullLengthLutNamesAreShortenedForTheLookFile) {
  struct Row {
    std::string name;
    std::string stored;
    int messages;
  };
  const std::vector<Row> rows = {{std::string(63, 'n') + "", std::string(63, 'n'), 0},
                                 {std::string(59, 'c') + ".cube", std::string(57, 'c') + ".cube", 1},
                                 {std::string(60, 'l') + ".lut", std::string(58, 'l') + ".lut", 1}};
  for (const Row& row : rows) {
    const std::string path = folder.file("named.kvl");
    runKvlTool({"craft", path, "mesh=33", "name=" + row.name});
    LookModel model;
    LookModelSignals signals(model);
    model.loadLookFile(path);
    EXPECT_EQ(model.getUserLutName(), row.name);
    std::string stored;
    model.getLookFileLutName(stored);
    EXPECT_EQ(stored, row.stored);
    EXPECT_EQ(signals.count("messageBoxRequested(The LUT name has been shortened to 64 characters for "
                            "compatibility reasons.)"),
              row.messages)
        << row.name;
  }
}

TEST_F(LookModelFileTest, NoteFillingTheWholeFieldStillLoads) {
  const std::string path = folder.file("noted.kvl");
  runKvlTool({"craft", path, "params=3011:1.5", "note=" + std::string(1024, 'n')});
  LookModel model;
  model.loadLookFile(path);
  EXPECT_EQ(model.getLookInfo(), std::string(1023, 'n'));
  double slope[3];
  model.getSlope(slope);
  EXPECT_EQ(slope[0], 1.5);
}

TEST_F(LookModelFileTest, ClipWithoutALookNameIsAnnounced) {
  const std::string path = folder.file("frame.dpx");
  writeBytes(path, std::vector<char>(64, 0));
  LookModel model;
  LookModelSignals signals(model);
  model.checkClipLook(path);
  EXPECT_EQ(signals.events,
            std::vector<std::string>{"overlayMessageRequested(This file does not contain a look.)"});
}

TEST_F(LookModelFileTest, SaveUnderAUserLutWritesTheNeutralVideoLookAndKeepsTheUsersValues) {
  LookModel model;
  model.loadLookFile(craftUserLutLook("lut.kvl", "params=4002:0.25,4001:0.75,5051:1.5,5063:0.5,5040:0.25"));
  ASSERT_TRUE(model.isUserLutEnabled());
  const std::string path = folder.file("saved.kvl");
  model.saveLookFile(path);

  Fields fields = parseLookFile(path);
  EXPECT_EQ(fields["crc_ok"], "1");
  EXPECT_EQ(fields["mesh"], "33");
  // Stored with its terminating zero.
  EXPECT_EQ(fields["name"], std::string("swap.cube", 10));
  const std::map<int, double> neutral = {{4002, 0.5}, {4001, 0.5}, {5051, 1},    {5061, 1}, {5062, 1},
                                         {5063, 1},   {5064, 1},   {5065, 1},    {5066, 1}, {5040, 1}};
  for (auto [id, value] : neutral) EXPECT_EQ(storedValue(fields, id), value) << id;

  double value = 0;
  model.getKnee(value);
  EXPECT_EQ(value, 0.25);
  model.getGamma(value);
  EXPECT_EQ(value, 1.5);
  model.getGreenSaturation(value);
  EXPECT_EQ(value, 0.5);
  model.getVideoSaturation(value);
  EXPECT_EQ(value, 0.25);

  // The save changed nothing the model derived: a refresh finds the look saved.
  EXPECT_FALSE(model.isModified());
  LookModelSignals signals(model);
  model.updateDerivedData();
  EXPECT_EQ(signals.events, (std::vector<std::string>{"lookChanged", "derivedDataUpdated"}));
  EXPECT_FALSE(model.isModified());

  // Loaded again, the LUT defines the look.
  LookModel again;
  again.loadLookFile(path);
  EXPECT_TRUE(again.isUserLutEnabled());
  EXPECT_EQ(again.getUserLutName(), "swap.cube");
  const RgbTriple<int>& p = again.getLut3d().m_data[(32 * 33 + 16) * 33 + 0];
  EXPECT_NEAR(p.b, 65535, 2);
}

// The neutral video look goes into the file from a copy: the live core,
// which previews and playback render from, never holds it, not even for the
// length of the write.
TEST_F(LookModelFileTest, SaveUnderAUserLutLeavesTheLiveCoreUntouched) {
  LookModel model;
  model.loadLookFile(craftUserLutLook("lut.kvl", "params=4002:0.25,5051:1.5"));
  ASSERT_TRUE(model.isUserLutEnabled());
  CameraImageCore::NoCamImageCore& core = *model.getCameraImageCore();
  auto nodeCounts = [&core] {
    std::vector<int> counts;
    for (int node : {8, 9, 10, 11}) counts.push_back(core.getNodeChangeCount(node));
    return counts;
  };
  const std::vector<int> before = nodeCounts();
  const std::string path = folder.file("saved.kvl");
  model.saveLookFile(path);
  EXPECT_EQ(nodeCounts(), before);
  EXPECT_EQ(storedValue(parseLookFile(path), 4002), 0.5);
}

TEST_F(LookModelFileTest, SaveWithoutUserLutClearsTheLutInformationAndKeepsTheBadFlag) {
  LookModel model;
  model.setBadLut(true);
  const std::string path = folder.file("plain.kvl");
  model.saveLookFile(path);
  Fields fields = parseLookFile(path);
  EXPECT_EQ(fields["feature"], "0");
  EXPECT_EQ(fields["name"], "");
  EXPECT_EQ(model.getCameraImageCore()->lookFile().lookFeature(), 1);
}

TEST_F(LookModelFileTest, FileNamesLongerThanThirtyTwoBytesAreRefused) {
  struct Row {
    std::string name;
    int over;
  };
  std::string umlauts;
  for (int i = 0; i < 15; ++i) umlauts += "\xC3\xA4";
  const std::vector<Row> rows = {{std::string(28, 'x') + ".kvl", 0},
                                 {std::string(29, 'x') + ".kvl", 1},
                                 {std::string(40, 'x'), 8},
                                 {umlauts + ".kvl", 2},
                                 {umlauts.substr(0, 28), 0}};
  LookModel model;
  for (const Row& row : rows) {
    const std::string path = folder.file(row.name);
    std::string message = thrownMessage([&] { model.saveLookFile(path); });
    if (row.over == 0) {
      EXPECT_EQ(message, "no error") << row.name;
      EXPECT_TRUE(std::filesystem::exists(path)) << row.name;
    } else {
      EXPECT_EQ(message,
                "File names with more than 32 characters will not be recognized by an KOVA camera. \n"
                "Please shorten the file name by " +
                    std::to_string(row.over) + " characters to create an KLF-2-compatible look file.")
          << row.name;
      EXPECT_FALSE(std::filesystem::exists(path)) << row.name;
    }
  }
}

TEST_F(LookModelFileTest, FailedSaveKeepsTheUsersValuesAndReportsIt) {
  LookModel model;
  model.loadLookFile(craftUserLutLook("lut.kvl", "params=4002:0.25"));
  model.setModified(true);
  const struct {
    std::string path;
    std::string message;
  } rows[] = {{folder.file("missing/look.kvl"), "Could not open the file " + folder.file("missing/look.kvl") +
                                                    "\n  - Cannot create \"" + folder.file("missing/look.kvl") +
                                                    "\": No such file or directory"},
              {"/dev/full",
               "Writing the data to the following file failed: /dev/full\n  - Cannot write \"/dev/full\": "
               "No space left on device"}};
  for (const auto& row : rows) {
    EXPECT_EQ(thrownMessage([&] { model.saveLookFile(row.path); }), row.message);
    double knee = 0;
    model.getKnee(knee);
    EXPECT_EQ(knee, 0.25);
    EXPECT_TRUE(model.isModified());
  }
}

// Bad look files leave the look exactly as it was, announce nothing and say
// what went wrong.
TEST_F(LookModelFileTest, BadLookFilesLeaveTheLookAsItWas) {
  LookModel source;
  source.setSlope({1.5, 1, 1});
  const std::string good = folder.file("good.kvl");
  source.saveLookFile(good);
  const std::vector<char> bytes = fileBytes(good);

  struct Row {
    const char* name;
    std::vector<char> bytes;
    std::string message;
  };
  std::vector<char> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  std::vector<char> wrongMagic = bytes;
  wrongMagic[0] = 'X';
  std::vector<char> badCrc = bytes;
  badCrc.at(badCrc.size() - 1) ^= 0x01;
  std::vector<char> newerVersion = bytes;
  newerVersion[4] = 9;
  auto refused = [&](const char* name, const std::string& reason) {
    return "The look file " + folder.file(name) + " was refused: " + reason;
  };
  std::vector<Row> rows = {{"empty.kvl", {}, refused("empty.kvl", "Illegal size of look file buffer!")},
                           {"truncated.kvl", truncated, refused("truncated.kvl", "Illegal size of look file!")},
                           {"magic.kvl", wrongMagic, refused("magic.kvl", "The magic word does not match!")},
                           {"version.kvl", newerVersion, refused("version.kvl", "Unknown look file version!")},
                           {"crc.kvl", badCrc, refused("crc.kvl", "The CRC value does not match!")}};
  for (Row& row : rows) writeBytes(folder.file(row.name), row.bytes);
  rows.push_back(
      {"missing.kvl", {}, "Could not open the file " + folder.file("missing.kvl") + ": No such file or directory"});
  // Sparse: no disk space, yet larger than any look file.
  const std::string huge = folder.file("huge.kvl");
  std::ofstream(huge, std::ios::binary).put('F');
  std::filesystem::resize_file(huge, LookModel::kMaxLookFileSize + 1);
  rows.push_back({"huge.kvl", {}, "The file " + huge + " is too large to be a look file"});
  rows.push_back({"folder", {}, ""});
  std::filesystem::create_directory(folder.file("folder"));

  LookModel model;
  model.loadLookFile(craftUserLutLook("lut.kvl", "params=3012:0.75,4002:0.25"));
  model.setKnee(0.125);
  const LookState before(model);
  for (const Row& row : rows) {
    LookModelSignals signals(model);
    std::string message = thrownMessage([&] { model.loadLookFile(folder.file(row.name)); });
    if (row.message.empty()) {
      EXPECT_NE(message, "no error") << row.name;
    } else {
      EXPECT_EQ(message, row.message) << row.name;
    }
    EXPECT_TRUE(signals.events.empty()) << row.name;
    EXPECT_TRUE(LookState(model) == before) << row.name;
  }
}

}  // namespace

}  // namespace LookModelFileTests
