/*
 * Feeds small text files to readCameraCalibration and checks the parsed values, the status code
 * and the error reports. A test assembles the text with file(), stores it with write() and passes
 * the path on, while ReportCapture collects what the reader reports. The date is read as local
 * midnight, so the tests change TZ, which belongs to the whole process; the fixture therefore
 * saves it before each test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "ReportCapture.h"
#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/cores/cicCameraCalibrationReader.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace CameraImageCore;

namespace {

// Thirteen numbers in the order of the table header: CCT, nine matrix elements row by row, two
// gains and the slope.
const char* kEntry1 = "3200 1.5 -0.3 -0.2 -0.1 1.4 -0.3 0.0 -0.5 1.5 0.55 1.9 1.25";
const char* kEntry2 = "5600 1.6 -0.4 -0.2 -0.2 1.5 -0.3 0.1 -0.6 1.5 0.7 1.4 0.9";

class CameraCalibrationReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // Copied, because the pointer from getenv may no longer be valid once a test calls setenv.
    savedZone_ = zone != nullptr ? zone : "";
    // Kept apart from the text so that an unset TZ and an empty one are restored differently.
    hadZone_ = zone != nullptr;
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", savedZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library goes on using the old zone until it reads TZ again.
    tzset();
  }

  std::string write(const std::string& body) {
    std::string path = folder_.file("calibration.txt");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is returned. A second call overwrites the same file.
    std::ofstream(path) << body;
    return path;
  }
  // The count is written as given and not derived from the rows, which lets a case state a wrong
  // one.
  static std::string file(const std::string& date, int count, const std::string& rows) {
    return "Date: " + date + "\nVersion: 3\nHeader: 17\nEntries: " + std::to_string(count) +
           "\nCCT m00 m01 m02 m10 m11 m12 m20 m21 m22 gR gB slope\n" + rows;
  }

  TestSupport::TemporaryFolder folder_{"lumora-calibration"};
  std::string savedZone_;
  bool hadZone_ = false;
  ReportCapture reports_;
};

}  // namespace

TEST_F(CameraCalibrationReaderTest, ReadsEntriesAndLocalMidnight) {
  // POSIX zone strings count westwards, so CET-1 lies one hour east of UTC and its midnight comes
  // 3600 seconds earlier.
  for (auto [zone, offset] : {std::pair{"UTC0", 0}, {"CET-1", 3600}}) {
    setenv("TZ", zone, 1);
    tzset();
    // Text after the thirteenth number of a row must be ignored.
    std::string path = write(file("5 Mar 2024", 2, std::string(kEntry1) + " trailing\n" + kEntry2 + "\n"));
    int code = 0;
    std::unique_ptr<CameraCalibration> c = readCameraCalibration(path.c_str(), &code);
    ASSERT_NE(c, nullptr) << zone;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(c->version, 3);
    EXPECT_EQ(c->headerValue, 17);
    EXPECT_EQ(c->valid, 1);
    EXPECT_EQ(c->date, 1709596800 - offset) << zone;
    ASSERT_EQ(c->entries.size(), 2u);
    EXPECT_EQ(c->entries[1].cct, 5600);
    EXPECT_EQ(c->entries[0].matrix[4], 1.4);
    // The gains and the slope are compared as floats, the matrix as doubles: 1.4f and 1.4 are
    // different values.
    EXPECT_EQ(c->entries[1].gainB, 1.4f);
    EXPECT_EQ(c->entries[0].tintSlope, 1.25f);
  }
  EXPECT_TRUE(reports_.lines().empty());
}

TEST_F(CameraCalibrationReaderTest, RefusedFilesGiveNullAnd999) {
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  };
  const std::string one = std::string(kEntry1) + "\n";
  // Rows and count must agree in both directions. The numeric cases pass a type's limit: 1e39
  // exceeds the float maximum of about 3.4e38, and the lowest int year cannot be stored as years
  // since 1900.
  const Case cases[] = {
      {"more rows than counted", file("5 Mar 2024", 2, one + kEntry2 + "\n" + kEntry1 + "\n"),
       "Error by reading RGB matrix"},
      {"twelve numbers", file("5 Mar 2024", 1, "3200 1 0 0 0 1 0 0 0 1 0.5 2\n"),
       "Error by reading RGB matrix"},
      {"empty line ends the table", file("5 Mar 2024", 2, one + "\n" + kEntry2 + "\n"),
       "Error by reading RGB matrix"},
      {"huge count", file("5 Mar 2024", 2000000000, one), "Error by reading RGB matrix"},
      {"negative count", file("5 Mar 2024", -1, ""), "Error by reading RGB matrix"},
      {"lower-case month", file("5 jan 2024", 1, one), "Date conversion error"},
      {"short date line", file("5", 1, one), "Date conversion error"},
      {"year below any calendar field", file("5 Mar -2147483648", 1, one),
       "Calendar time cannot be represented"},
      {"day beyond an int", file("99999999999 Mar 2024", 1, one), "Calendar time cannot be represented"},
      {"gain beyond the float range", file("5 Mar 2024", 1, "3200 1 0 0 0 1 0 0 0 1 1e39 2 0\n"),
       "Error by reading RGB matrix"},
  };
  for (const Case& c : cases) {
    // The capture keeps its lines between cases, and the count below must see only this one.
    reports_.lines().clear();
    int code = 0;
    EXPECT_EQ(readCameraCalibration(write(c.body).c_str(), &code), nullptr) << c.what;
    EXPECT_EQ(code, 999) << c.what;
    ASSERT_EQ(reports_.lines().size(), 1u) << c.what;
    EXPECT_NE(reports_.lines()[0].find(c.message), std::string::npos) << reports_.lines()[0];
  }
  int code = 0;
  // The %s shows that a path is never taken as a format string.
  std::string missing = folder_.file("none%s.txt");
  TestSupport::LogCapture log;
  EXPECT_EQ(readCameraCalibration(missing.c_str(), &code), nullptr);
  EXPECT_EQ(log.count("ERR: FAILED TO OPEN FILE '" + missing + "'\n"), 1) << log.text();
  EXPECT_EQ(code, 999);
  // The last case of the loop left its report in the list, hence back().
  EXPECT_NE(reports_.lines().back().find("Error opening file " + missing), std::string::npos);
}
