/*
 * Checks the two steps from an XML look to the user LUT: loadXmlLook reads and keeps the look, and
 * applyXmlLookAsUserLut renders the kept look into the 33^3 table. One test sets the same values
 * by hand on a VestaImageCore and expects an identical table; the others compare tables before and
 * after a change of look or a failure. In each test a look is loaded before the first apply.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LookModelSignals.h"
#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cores/cicVestaImageCore.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace LookModelXmlLookTests {

namespace {

// 33^3 points * 3 channels * 2 bytes = 215622.
constexpr size_t kBufferBytes = 215622;

std::string xmlLook(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<kovcam version=\"1.0\" camera=\"vesta\">\n" + body + "</kovcam>\n";
}

const std::string kGraded = xmlLook(
    "<Saturation>1.2</Saturation>\n<PrinterLight>0.1 0 -0.1</PrinterLight>\n"
    "<SOPNode><Slope>1.4 1.0 0.8</Slope><Offset>0.02 0 0</Offset><Power>1.0 1.1 1.0</Power></SOPNode>\n");

std::vector<int> lutValues(const LMR::LookModel::Lut3d& lut) {
  std::vector<int> values;
  for (int i = 0; i < lut.m_size * lut.m_size * lut.m_size; ++i) {
    values.insert(values.end(), {lut.m_data[i].r, lut.m_data[i].g, lut.m_data[i].b});
  }
  return values;
}

class LookModelXmlLookTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    TestSupport::writeFile(folder.file(name), text);
    return folder.file(name);
  }
  // Passes a buffer of zeros: the table has to come from the XML look that was loaded before.
  // Buffer and stated size agree even when a test asks for a wrong size.
  ErrorValue apply(size_t size = kBufferBytes) {
    std::vector<uint8_t> zeros(size);
    return model.applyXmlLookAsUserLut(zeros.data(), size, "ignored");
  }

  TestSupport::TemporaryFolder folder;
  LMR::LookModel model;
};

// The file's values go to the older camera core under their ids; its
// complete function, sampled on the 33^3 grid, becomes the user LUT.
TEST_F(LookModelXmlLookTest, AnXmlLookBecomesTheUserLutThroughTheOlderCameraCore) {
  ASSERT_FALSE(model.loadXmlLook(write("graded.xml", kGraded)).isError);
  LookModelSignals signals(model);
  const ErrorValue result = apply();
  ASSERT_FALSE(result.isError) << result.message;
  // A fixed name, not the "ignored" that apply() passes.
  EXPECT_EQ(model.getUserLutName(), "LUT from xml-File");
  EXPECT_TRUE(model.isUserLutEnabled());
  EXPECT_EQ(signals.only({"userLut"}), (std::vector<std::string>{"userLutModeChanged(1)", "userLutLoaded(1)",
                                                                  "userLutFileChanged"}));

  CameraImageCore::VestaImageCore core(0, 3);
  double exposureIndex = 0;
  // kGraded holds no exposure index, so the core is given the model's own and both render under
  // the same setting.
  model.getParameter(1001, exposureIndex, "exposure index");
  // After the exposure index come the numbers of kGraded: saturation, printer light, offset, slope
  // and power, the triples in red, green, blue order. The red slope of 1.4, for example, goes to
  // 5001.
  const std::pair<int, double> settings[] = {{1001, exposureIndex}, {5040, 1.2}, {3001, 0.1}, {3002, 0},
                                             {3003, -0.1},          {5011, 0.02}, {5012, 0},   {5013, 0},
                                             {5001, 1.4},           {5002, 1.0},  {5003, 0.8}, {5021, 1.0},
                                             {5022, 1.1},           {5023, 1.0}};
  for (auto [id, value] : settings) ASSERT_EQ(core.setParameter(id, value), 0) << id;
  std::vector<uint16_t> expected(3 * 33 * 33 * 33);
  ASSERT_EQ(core.get3DLut16(11, 33, expected.data(), 0, 65535), 0);
  // The 16-bit values are widened to int to match lutValues. No tolerance is needed, as both
  // tables are expected from the same calculation.
  EXPECT_EQ(lutValues(model.getLut3d()), std::vector<int>(expected.begin(), expected.end()));

  // A neutral look renders differently: the grade reached the table.
  ASSERT_FALSE(model.loadXmlLook(write("neutral.xml", xmlLook(""))).isError);
  ASSERT_FALSE(apply().isError);
  EXPECT_NE(lutValues(model.getLut3d()), std::vector<int>(expected.begin(), expected.end()));
}

TEST_F(LookModelXmlLookTest, AToneTableChangesTheRendering) {
  ASSERT_FALSE(model.loadXmlLook(write("plain.xml", xmlLook(""))).isError);
  ASSERT_FALSE(apply().isError);
  const std::vector<int> plain = lutValues(model.getLut3d());
  std::string table = "<ToneMapLut rows=\"4096\" cols=\"1\">";
  // A falling ramp: entry 0 is 4095 and entry 4095 is 0. The two looks differ in this table alone.
  for (int i = 0; i < 4096; ++i) table += std::to_string(4095 - i) + " ";
  ASSERT_FALSE(model.loadXmlLook(write("inverted.xml", xmlLook(table + "</ToneMapLut>\n"))).isError);
  ASSERT_FALSE(apply().isError);
  EXPECT_NE(lutValues(model.getLut3d()), plain);
}

// A bad file keeps the XML look read before; a wrong size changes nothing.
TEST_F(LookModelXmlLookTest, FailuresKeepWhatWasThere) {
  ASSERT_FALSE(model.loadXmlLook(write("graded.xml", kGraded)).isError);
  ASSERT_FALSE(apply().isError);
  const std::vector<int> graded = lutValues(model.getLut3d());

  // Well-formed XML under the right root, expected to be refused for its 100000 elements.
  std::string emptyElements;
  for (int i = 0; i < 100000; ++i) emptyElements += "<a/>";
  // In turn: another root element, text that is not XML, a slope of two numbers instead of three,
  // a NaN, and the flood of elements.
  for (const std::string& text :
       {std::string("<clip/>"), std::string("not xml"), xmlLook("<SOPNode><Slope>1 2</Slope></SOPNode>"),
        xmlLook("<SOPNode><Slope>1 nan 1</Slope></SOPNode>"), xmlLook(emptyElements)}) {
    SCOPED_TRACE(text);
    const std::string message = model.loadXmlLook(write("bad.xml", text)).message;
    EXPECT_EQ(message.rfind("ERROR while loading xml-file: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::strlen("ERROR while loading xml-file: ")) << "the reader's reason goes with it";
  }
  EXPECT_EQ(model.loadXmlLook(folder.file("missing.xml")).message.rfind("ERROR while loading xml-file: ", 0), 0u);

  LookModelSignals signals(model);
  // One 16-bit value short of the full table.
  EXPECT_EQ(apply(kBufferBytes - 2).message, "wrong buffersize");
  EXPECT_TRUE(signals.events.empty());
  // Renders the kept look again. After six failed loads and one refused apply it must still give
  // the graded table.
  ASSERT_FALSE(apply().isError);
  EXPECT_EQ(lutValues(model.getLut3d()), graded) << "the graded look was kept";
}

}  // namespace

}  // namespace LookModelXmlLookTests
