/*
 * Turns a calibration text file into a CameraCalibration, or into one error code. The reader opens
 * the file inside cicGuard and hands the stream to parse, which consumes the lines strictly in
 * order, so the small line helpers must be called in the file's sequence. Any malformed part ends
 * in fail, whose signal leaves parse before a record is returned. The caller therefore gets a
 * complete record or null.
 */
#include "colorcore/cores/cicCameraCalibrationReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/LogFrontEnds.h"
#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/errors/cicGuard.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

constexpr const char* kCalibrationWhere = CIC_WHERE("cicCameraCalibration", 88);
constexpr size_t kNumbersPerEntry = 13;

[[noreturn]] void fail(const std::string& message) { throw CicSignal(999, kCalibrationWhere, message); }

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string token;
  while (in >> token) out.push_back(token);
  return out;
}

// Consumes one line even when it is malformed, which keeps the following reads aligned. A missing
// line or a value that is not a number gives 0.
int labelledInt(std::istream& file) {
  std::string line;
  std::getline(file, line);
  std::istringstream in(line);
  std::string label;
  int value = 0;
  in >> label >> value;
  return value;
}

// Stops at the first token that is not a number, so a bad token among the 13 leaves the row short
// and parse refuses it by its size.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> out;
  double v = 0.0;
  while (in >> v) out.push_back(v);
  return out;
}

int monthIndex(const std::string& name) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (name == kMonths[i]) return i;
  }
  return -1;
}

// The day or year text as the C library's integer conversion reads it; a
// value no calendar field can hold is not a time.
int dateField(const std::string& text, int offset) {
  // strtoll saturates on overlong digits instead of wrapping, and the offset is taken off in the
  // wide type before narrowing: "2024" with offset 1900 gives 124.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  const long long lowest = static_cast<long long>(std::numeric_limits<int>::min()) + offset;
  const long long highest = static_cast<long long>(std::numeric_limits<int>::max()) + offset;
  if (value < lowest || value > highest) fail("Calendar time cannot be represented");
  return static_cast<int>(value - offset);
}

// A gain or slope beyond the float range cannot be stored: the row is refused
// like any other malformed entry.
float storedFloat(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max()) fail("Error by reading RGB matrix");
  return static_cast<float>(value);
}

int64_t localMidnight(const std::vector<std::string>& dateLine) {
  // The size test comes first because the day, month and year are read from tokens 1 to 3. Month
  // names must match exactly, including case.
  int month = dateLine.size() >= 4 ? monthIndex(dateLine[2]) : -1;
  if (month < 0) fail("Date conversion error");
  std::tm date{};
  date.tm_mday = dateField(dateLine[1], 0);
  date.tm_mon = month;
  date.tm_year = dateField(dateLine[3], 1900);
  // A negative value lets mktime decide whether daylight saving time applies on that day.
  date.tm_isdst = -1;
  std::time_t t = std::mktime(&date);
  if (t == static_cast<std::time_t>(-1)) fail("Calendar time cannot be represented");
  return static_cast<int64_t>(t);
}

std::unique_ptr<CameraCalibration> parse(std::istream& file) {
  std::string line;
  std::getline(file, line);
  std::vector<std::string> dateLine = tokens(line);
  auto record = std::make_unique<CameraCalibration>();
  record->version = labelledInt(file);
  record->headerValue = labelledInt(file);
  int entryCount = labelledInt(file);
  std::getline(file, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(file, line) && !line.empty()) rows.push_back(numbers(line));

  record->date = localMidnight(dateLine);
  // The count is compared with what the file holds before it sizes anything.
  if (entryCount < 0 || rows.size() != static_cast<size_t>(entryCount)) {
    fail("Error by reading RGB matrix");
  }
  // All rows are checked before the record is filled, because the copy below indexes columns up to
  // 12 without further tests.
  for (const std::vector<double>& row : rows) {
    if (row.size() != kNumbersPerEntry) fail("Error by reading RGB matrix");
  }
  record->valid = 1;
  record->entries.resize(rows.size());
  // Entries keep the order of the rows, and the core's temperature searches rely on that order
  // being ascending.
  for (size_t i = 0; i < rows.size(); ++i) {
    CalibrationEntry& e = record->entries[i];
    e.cct = truncateToInt32(rows[i][0]);
    std::copy(rows[i].begin() + 1, rows[i].begin() + 10, e.matrix);
    e.gainR = storedFloat(rows[i][10]);
    e.gainB = storedFloat(rows[i][11]);
    e.tintSlope = storedFloat(rows[i][12]);
  }
  return record;
}

}  // namespace

std::unique_ptr<CameraCalibration> readCameraCalibration(const char* path, int* errorCode) {
  std::unique_ptr<CameraCalibration> result;
  int code = cicGuard(kCalibrationWhere, [&] {
    std::ifstream file(path != nullptr ? path : "");
    if (!file) {
      logError("FAILED TO OPEN FILE '%s'", path != nullptr ? path : "");
      fail(std::string("Error opening file ") + (path != nullptr ? path : ""));
    }
    result = parse(file);
  });
  // Whatever the guard's code was, the caller sees 999.
  if (code != 0) {
    result.reset();
    if (errorCode != nullptr) *errorCode = 999;
  }
  return result;
}

}  // namespace CameraImageCore
