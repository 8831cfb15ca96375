/*
 * Compares a decoded container with a property tree of expected values, and supplies test headers
 * whose expectations a Python script computes. expectMembers walks the tree's keys,
 * expectMemberByName maps each key to a container field, and expectMember picks the comparison
 * from the field's type. Container members without a key in the tree go unchecked.
 * ContainerHeaders runs the script on the first get() and keeps its output folder, from which
 * header() reads on demand, while expected() answers from the JSON already parsed.
 */
#include "ContainerExpectations.h"

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "metadata/xmp/KovaMetadataContainer.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using boost::property_tree::ptree;
// The checks by member type, beside the container types they check.
namespace Kmc {
namespace {

// read_json stores a JSON null as the plain text "null" without children, so a text member whose
// expected value is the string "null" would also count as unset.
bool isNull(const ptree& want) { return want.empty() && want.data() == "null"; }

std::vector<double> numbersOf(float v) { return {v}; }
std::vector<double> numbersOf(int32_t v) { return {double(v)}; }
std::vector<double> numbersOf(uint16_t v) { return {double(v)}; }
std::vector<double> numbersOf(uint8_t v) { return {double(v)}; }
std::vector<double> numbersOf(bool v) { return {v ? 1.0 : 0.0}; }
std::vector<double> numbersOf(const Vec2& v) { return {v.x, v.y}; }
std::vector<double> numbersOf(const Vec3& v) { return {v.x, v.y, v.z}; }
std::vector<double> numbersOf(const Direction& v) { return {v.x, v.y, v.z}; }
std::vector<double> numbersOf(const Box& v) { return {v.min.x, v.min.y, v.max.x, v.max.y}; }
std::vector<double> numbersOf(const TimecodeRecord& v) {
  return {double(v.words[0]), double(v.words[1]), double(v.words[2]), double(v.words[3])};
}
std::vector<double> numbersOf(const Chromaticities& v) {
  return {v.red.x, v.red.y, v.green.x, v.green.y, v.blue.x, v.blue.y, v.white.x, v.white.y};
}

// JSON booleans arrive as text and map to the same 1 and 0 that numbersOf(bool) yields; std::stod
// throws on other text that doesn't start with a number.
double numberOf(const std::string& text) {
  if (text == "true") return 1;
  if (text == "false") return 0;
  return std::stod(text);
}

std::vector<double> wantedNumbers(const ptree& want) {
  if (want.empty()) return {numberOf(want.data())};
  std::vector<double> numbers;
  for (const auto& item : want) numbers.push_back(numberOf(item.second.data()));
  return numbers;
}

template <class T>
void expectMember(const std::string& name, const Field<T>& member, const ptree& want) {
  if (isNull(want)) {
    EXPECT_FALSE(member.set) << name << " should be unset";
    return;
  }
  // A fatal assertion leaves just this function, so the caller goes on to the next member.
  ASSERT_TRUE(member.set) << name << " should be set";
  if constexpr (std::is_same_v<T, std::string>) {
    EXPECT_EQ(member.value, want.data()) << name;
  } else if constexpr (std::is_same_v<T, Rational>) {
    // Cross-multiplying accepts unreduced fractions: 25/1 matches [25000, 1000] because 25 * 1000
    // == 25000 * 1. The 64-bit products keep large terms from overflowing, and the expectation
    // must be a list of two numbers.
    const std::vector<double> w = wantedNumbers(want);
    EXPECT_EQ(int64_t(member.value.n) * int64_t(w[1]), int64_t(w[0]) * int64_t(member.value.d))
        << name << " " << member.value.n << "/" << member.value.d;
  } else {
    const std::vector<double> got = numbersOf(member.value), w = wantedNumbers(want);
    ASSERT_EQ(got.size(), w.size()) << name;
    // The tolerance is relative above 1 and absolute below it: 0.024 for 24000, but 1e-6 for 0.5.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], w[i], 1e-6 * std::max(1.0, std::fabs(w[i]))) << name << "[" << i << "]";
  }
}

void expectFrameLines(const KovaMetadataContainer& c, const ptree& want) {
  const FrameLineBlock* blocks[2] = {&c.frameLineFile1, &c.frameLineFile2};
  int index = 0;
  for (const auto& file : want.get_child("files")) expectMember("frame-line file", blocks[index++]->fileName, file.second);
  index = 0;
  for (const auto& item : want.get_child("lines")) {
    const FrameLine& line = blocks[index / 3]->lines[index % 3];
    SCOPED_TRACE("frame line " + std::to_string(index));
    expectMember("number", line.number, item.second.get_child("number"));
    expectMember("name", line.name, item.second.get_child("name"));
    const ptree& values = item.second.get_child("values");
    auto value = values.begin();
    for (const Field<uint16_t>& field : line.values) {
      // A single null stands for the whole list and requires each value to be unset; otherwise the
      // list needs an entry for every value of the line, as the iterator advances without an end
      // check.
      if (isNull(values)) {
        EXPECT_FALSE(field.set);
      } else {
        ASSERT_TRUE(field.set);
        EXPECT_EQ(field.value, numberOf((value++)->second.data()));
      }
    }
    ++index;
  }
}

void expectMemberByName(const KovaMetadataContainer& c, const std::string& key, const ptree& want) {
// Expands to one string comparison per listed member, so a member added to that list can be
// checked without a change here. A key that matches nothing fails the test instead of passing
// unnoticed.
#define KMC_CHECK_MEMBER(type, name, initial) \
  if (key == #name) return expectMember(#name, c.name, want);
  KMC_CONTAINER_MEMBERS(KMC_CHECK_MEMBER)
#undef KMC_CHECK_MEMBER
  if (key == "frameLines") return expectFrameLines(c, want);
  ADD_FAILURE() << "the container has no member " << key;
}

}  // namespace
}  // namespace Kmc

void expectMembers(const Kmc::KovaMetadataContainer& container, const ptree& expected) {
  for (const auto& [key, want] : expected) Kmc::expectMemberByName(container, key, want);
}

struct ContainerHeaders::Data {
  TestSupport::TemporaryFolder folder{"lumora-container-headers"};
  ptree cases;
};

ContainerHeaders::ContainerHeaders() : data(new Data) {
  const std::string script = LUMORA_TEST_DATA_DIR "/container_headers.py";
  // An exception here leaves the static in get() uninitialized, so the next get() runs the script
  // again.
  if (TestSupport::runProgram({TestSupport::pythonInterpreter(), script, data->folder.path()}) != 0)
    throw std::runtime_error("container_headers.py failed");
  boost::property_tree::read_json(data->folder.file("container.json"), data->cases);
}

// Defined here because unique_ptr needs the complete Data type to delete it, and the header just
// declares it.
ContainerHeaders::~ContainerHeaders() = default;

const ContainerHeaders& ContainerHeaders::get() {
  static const ContainerHeaders headers;
  return headers;
}

KovaRawMeta::KovaFileHeaderV3 ContainerHeaders::header(const std::string& name) const {
  const std::string bytes = TestSupport::readFile(data->folder.file(name + ".header"));
  KovaRawMeta::KovaFileHeaderV3 header;
  EXPECT_EQ(bytes.size(), sizeof header.bytes);
  // The smaller size bounds the copy, so a file of the wrong length is reported without
  // overrunning either buffer.
  std::memcpy(header.bytes, bytes.data(), std::min(bytes.size(), sizeof header.bytes));
  return header;
}

const ptree& ContainerHeaders::expected(const std::string& name) const { return data->cases.get_child(name); }

KovaRawMeta::KovaFileHeaderV3 unsetHeader() {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  return header;
}

KovaRawMeta::KovaFileHeaderV3 minimalHeader() {
  KovaRawMeta::KovaFileHeaderV3 header = unsetHeader();
  header.setU32(188, 0);
  header.setU32(200, 0);
  return header;
}
