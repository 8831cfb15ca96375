/*
 * Checks how key texts become header bytes, one conversion at a time. Each conversion writes into
 * a buffer filled with 0xFF, so a byte it leaves alone stays visible, and the result is read back
 * as a number or as text. The last test covers the helpers around the conversions: looking up a
 * static key and tagging a group row with the key it came from.
 */
#include "clips/qtmeta/KeyConversions.h"
#include "metadata/MetaDataGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace QtKeyConversionTests {

namespace {

using namespace KeyConversions;

std::vector<unsigned char> field(size_t n) { return std::vector<unsigned char>(n, 0xFF); }

// Puts the first byte lowest. The top byte is widened to unsigned before its shift, because 0xFF
// << 24 does not fit a signed int. The field needs at least four bytes.
uint32_t u32(const std::vector<unsigned char>& f) { return f[0] | f[1] << 8 | f[2] << 16 | static_cast<uint32_t>(f[3]) << 24; }

TEST(QtKeyConversion, NumberKinds) {
  // The near pairs mark the limits of each parser. "0x1F" is 31 with a detected base but 0 in
  // decimal, which stops at the x. " on " is accepted with blanks, "NACRE " is not. A lens serial
  // of "0" counts as unset while "00" stores 0, so the text is tested and not the number;
  // 4294967296 is one more than 32 bits hold and also gives unset. "AB" is filled up with question
  // marks (0x3F), its first letter in the highest byte.
  struct Case {
    std::string name;
    std::function<void(unsigned char*)> convert;
    uint32_t expected;
  } cases[] = {
      {"auto-base hex", [](unsigned char* f) { storeAutoBase("0x1F", f, 4); }, 31},
      {"decimal stops at x", [](unsigned char* f) { storeDecimal("0x1F", f, 4); }, 0},
      {"decimal white space and sign", [](unsigned char* f) { storeDecimal("  -12abc", f, 4); }, 0xFFFFFFF4},
      {"log flag", [](unsigned char* f) { storeLogFlag("NACRE", f); }, 2},
      {"log flag with blank", [](unsigned char* f) { storeLogFlag("NACRE ", f); }, 0},
      {"on flag", [](unsigned char* f) { storeOnFlag(" on ", f); }, 1},
      {"off flag", [](unsigned char* f) { storeOnFlag("OFF", f); }, 0},
      {"bit 0 cleared", [](unsigned char* f) { storeBit0("2", f); }, 0xFFFFFFFE},
      {"shutter Korin", [](unsigned char* f) { storeShutterAngle("172", f, true); }, 17200},
      {"shutter other", [](unsigned char* f) { storeShutterAngle("172", f, false); }, 172},
      {"lens 0", [](unsigned char* f) { storeLensSerial("0", f); }, 0xFFFFFFFF},
      {"lens empty", [](unsigned char* f) { storeLensSerial("", f); }, 0xFFFFFFFF},
      {"lens 00", [](unsigned char* f) { storeLensSerial("00", f); }, 0},
      {"lens 12345", [](unsigned char* f) { storeLensSerial("12345", f); }, 12345},
      {"lens abc", [](unsigned char* f) { storeLensSerial("abc", f); }, 0xFFFFFFFF},
      {"lens too big", [](unsigned char* f) { storeLensSerial("4294967296", f); }, 0xFFFFFFFF},
      {"four-character code", [](unsigned char* f) { storeFourCharCode("AB", f); }, 0x41423F3F},
      {"character code", [](unsigned char* f) { storeCharCode("--", f); }, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    auto f = field(4);
    c.convert(f.data());
    EXPECT_EQ(u32(f), c.expected) << c.name;
  }
  // Two bytes keep 70000 modulo 65536, which is 4464, and the third byte must stay untouched.
  auto product = field(4);
  storeDecimal("70000", product.data(), 2);
  EXPECT_EQ(product[0] | product[1] << 8, 4464);
  EXPECT_EQ(product[2], 0xFF);
  auto tint = field(4);
  storeReal("1.5", tint.data());
  float value = 0;
  std::memcpy(&value, tint.data(), 4);
  EXPECT_EQ(value, 1.5f);
}

TEST(QtKeyConversion, TextKinds) {
  auto reel = field(8);
  // A short text is padded with zeros up to the field size; a text that is too long fills all
  // eight bytes and leaves no terminating zero.
  storeText("A001", reel.data(), 8);
  EXPECT_EQ(reel, (std::vector<unsigned char>{'A', '0', '0', '1', 0, 0, 0, 0}));
  storeText("ABCDEFGHIJ", reel.data(), 8);
  EXPECT_EQ(std::string(reel.begin(), reel.end()), "ABCDEFGH");
  auto clip = field(24);
  // Both ".mov" parts go, not just the last one, and the rest of the 24 bytes is zeroed. The match
  // is case-sensitive, so "A.MOV" below stays whole.
  storeClipName("a.mov.mov", clip.data());
  EXPECT_EQ(clip[0], 'a');
  EXPECT_EQ(clip, [] {
    std::vector<unsigned char> v(24, 0);
    v[0] = 'a';
    return v;
  }());
  storeClipName("A.MOV", clip.data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(clip.data())), "A.MOV");
}

TEST(QtKeyConversion, BindingsAndEntryAttributes) {
  const std::map<std::string, std::string> keys{{"com.kova.camera.TimeZone", "+02:00"}};
  auto f = field(4);
  // For a missing key the callback does not run, so the field keeps its 0xFF bytes and the header
  // shows it as unset.
  EXPECT_FALSE(withStaticKey(keys, "com.kova.camera.Missing", [&](const std::string& v) { storeDecimal(v, f.data(), 4); }));
  EXPECT_EQ(u32(f), 0xFFFFFFFF);
  std::string shown;
  EXPECT_TRUE(withStaticKey(keys, "com.kova.camera.TimeZone", [&](const std::string& v) { shown = "UTC" + v; }));
  EXPECT_EQ(shown, "UTC+02:00");

  MetaDataGroup group("General");
  group.entries.emplace_back("System Image Timezone Offset", "", "", "", MetaDataEntry::Attributes{});
  EXPECT_FALSE(group.addEntryAttribute("Nothing", "QTKEY", "k"));
  EXPECT_TRUE(group.addEntryAttribute("System Image Timezone Offset", "QTKEY", "com.kova.camera.TimeZone"));
  // Adding an attribute that is already there still returns true, as the row was found, but the
  // first value stays.
  EXPECT_TRUE(group.addEntryAttribute("System Image Timezone Offset", "QTKEY", "other"));
  EXPECT_EQ(group.entries[0].attributes.at("QTKEY"), "com.kova.camera.TimeZone");
}

}  // namespace

}  // namespace QtKeyConversionTests
