// Every output the batch writes, on a disk that fills up (a file-size limit)
// with an earlier file of the same name beside it: the failure is reported
// and kept for the run's summary, the earlier file stays byte for byte, and
// no part of the new one is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/CanonicalLutBaker.h"
#include "extractor/CsvReport.h"
#include "extractor/LookExports.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/SequenceOutputWriter.h"
#include "extractor/XmpSidecars.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryFolder.h"

namespace {

// What one writer needs, made before the disk fills: the headers and
// lattices come from outside programs, which the limit would stop too.
struct Inputs {
  TestSupport::TemporaryFolder scratch{"lumora-fulldisk-in"};
  KovaRawMeta::KovaFileHeaderV3 header = ExtractorTest::xmpFrameHeader(scratch.file("frame.header"), 0);
  CameraImageCore::NoCamImageCore core{1, 3};
  std::vector<double> lattice = std::vector<double>(3 * 3 * 3 * 3, 0.5);
  CanonicalLutBaker baker;

  Inputs() {
    for (const auto& [id, value] : {std::pair{3011, 1.2}, {3001, 0.02}, {3040, 0.9}}) core.setParameter(id, value);
    const std::string latticePath = scratch.file("lattice.spi3d");
    baker.lattice = lattice.data();
    baker.size = 3;
    baker.format = "iridas_cube";
    const int descriptor = ::open(latticePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    baker.writeSpiLut3d(descriptor);
    ::close(descriptor);
    baker.createGroupTransform(latticePath);
    baker.createConfig();
  }
};

// The level-4 report of what write did, with the output kept as failed; empty
// when it reported nothing.
std::string extractorFailure(const std::function<void(MetaDataExtractor&)>& write) {
  MetaDataExtractor extractor;
  ExtractorTest::Messages messages(extractor);
  write(extractor);
  const std::vector<std::string> errors = messages.at(4);
  if (errors.empty()) return std::string();
  EXPECT_EQ(extractor.getFailedOutputs().size(), 1u) << errors.back();
  return errors.back();
}

}  // namespace

TEST(OutputsFullDisk, EveryWriterKeepsTheEarlierFile) {
  Inputs in;
  struct Case {
    const char* name;
    // What the writer writes from the base "clip" in the folder.
    const char* file;
    // Writes from base; returns the failure reported, empty for none.
    std::function<std::string(const std::string& base)> write;
  };
  const Case cases[] = {
      {"XMP sidecar", "clip.xmp",
       [&](const std::string& base) {
         return extractorFailure(
             [&](MetaDataExtractor& e) { e.xmpSidecars().writeXmpSidecar(in.header, 0, 0, 1, base, 0); });
       }},
      {"look file", "clip_Day.kvl",
       [&](const std::string& base) {
         return extractorFailure([&](MetaDataExtractor& e) {
           LookExports(e, e.getSettings(), e.outputFiles()).exportLookFile(base, "Day", &in.core);
         });
       }},
      {"ASC CDL", "clip_Day.asc.cdl",
       [&](const std::string& base) {
         return extractorFailure([&](MetaDataExtractor& e) {
           LookExports(e, e.getSettings(), e.outputFiles()).exportAscCdl(base, "Day", &in.core);
         });
       }},
      {"look XML", "clip_Day.xml",
       [&](const std::string& base) {
         return extractorFailure([&](MetaDataExtractor& e) {
           e.sequenceOutputs().writeLookXmlFiles(base, {LookFileRecord{0, "Day", std::string(200, 'x')}});
         });
       }},
      {"render settings", "clip_RenderSettings.txt",
       [&](const std::string& base) {
         return extractorFailure([&](MetaDataExtractor& e) {
           e.sequenceOutputs().addRenderSettings(0, RawConverterMetaData{}, "settings");
           e.sequenceOutputs().writeRenderSettingsFile(base);
         });
       }},
      // An existing report makes the next one a copy: that copy is not left
      // half written.
      {"CSV report", "clip.csv",
       [&](const std::string& base) {
         return extractorFailure([&](MetaDataExtractor& e) {
           std::istringstream rows(std::string(100, '1') + "\n2\n");
           CsvReport(e.parts()).writeCsvReport(base + ".csv", {"Index"}, {}, rows);
         });
       }},
      {"baked 3D LUT", "clip.cube",
       [&](const std::string& base) {
         in.baker.outputPath = base + ".cube";
         try {
           in.baker.runBaker();
         } catch (const ErrorValue& error) {
           return error.message;
         }
         return std::string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::TemporaryFolder folder("lumora-fulldisk");
    const std::string base = folder.file("clip");
    ASSERT_EQ(c.write(base), "") << "writes in full";
    const std::string earlier = TestSupport::readFile(folder.file(c.file));
    std::string failure;
    {
      TestSupport::FileSizeLimit limit(8);
      failure = c.write(base);
    }
    EXPECT_NE(failure, "");
    EXPECT_EQ(TestSupport::readFile(folder.file(c.file)), earlier);
    EXPECT_EQ(folder.entries(), std::set<std::string>{c.file});
  }
}
