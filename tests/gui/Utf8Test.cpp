/*
 * Checks how the UTF-8 helpers decode characters and step over them in both directions, first with
 * tables of chosen byte strings and then against Python's decoder on many generated ones. A code
 * of -1 means no character, and the count still tells how far to step, so a loop moves on past bad
 * input. Well-formed characters of four bytes also give -1 but are stepped over whole.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gui/Utf8.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

// An input with the code expected for it, -1 for none, and the number of bytes to step.
struct Step {
  std::string bytes;
  int code;
  unsigned int count;
};

TEST(Utf8Test, StepsForwardsOverCharactersAndRefusesMalformedOnes) {
  // C3 A9 carries the bits 3 and 0x29, so the code is 3 * 64 + 0x29 = 0xE9. Surrogates such as ED
  // A0 80 are let through, while overlong forms such as C0 80 are refused and stepped over one
  // byte at a time.
  const std::vector<Step> cases = {
      {"A", 65, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", -1, 4},
      {"\xF4\x90\x80\x80", -1, 4},
      {"\xED\xA0\x80", 0xD800, 3},
      {std::string("\xC0\x80", 2), -1, 1},
      {std::string("\xE0\x80\x80", 3), -1, 1},
      {std::string("\xF0\x80\x80\x80", 4), -1, 1},
      {"\x80", -1, 1},
      {"\xC3", -1, 1},
      {"\xC3\x41", -1, 1},
      {"\xE2\x82", -1, 1},
      {"\xF8\x88\x80\x80", -1, 1},
      {"", -1, 1},
  };
  for (const Step& step : cases) {
    // No case expects 99, so a count that is never written makes the test fail.
    unsigned int count = 99;
    EXPECT_EQ(Gui::utf8Next(step.bytes.data(), step.bytes.size(), count), step.code) << step.bytes;
    EXPECT_EQ(count, step.count) << step.bytes;
    EXPECT_EQ(Gui::utf8Length(step.bytes.data(), step.bytes.size()), step.count) << step.bytes;
  }
}

TEST(Utf8Test, NeverReadsPastTheGivenLength) {
  // The byte after the length would complete the character.
  const char bytes[] = "\xE2\x82\xAC";
  unsigned int count = 0;
  EXPECT_EQ(Gui::utf8Next(bytes, 2, count), -1);
  EXPECT_EQ(count, 1u);
}

TEST(Utf8Test, StepsBackwardsLikeForwardsAndStopsAtTheStart) {
  const std::vector<Step> cases = {
      {"A", 65, 1},
      {"x\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", -1, 4},
      {"\xC3", -1, 1},
      {"\x80\x80", -1, 1},
      {"\xC3\x41\x80", -1, 1},
      // A stray continuation byte after a character: the decoded length stays.
      {"\xE2\x82\xAC\x80", -1, 3},
  };
  for (const Step& step : cases) {
    unsigned int count = 99;
    EXPECT_EQ(Gui::utf8Previous(step.bytes.data(), step.bytes.size(), count), step.code) << step.bytes;
    EXPECT_EQ(count, step.count) << step.bytes;
  }
  unsigned int count = 99;
  // Only the lead byte lies before position 1, so it counts as a broken character of one byte.
  EXPECT_EQ(Gui::utf8Previous("\xC3\xA9", 1, count), -1);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Gui::utf8Previous("", 0, count), -1);
}

TEST(Utf8Test, LeadBytesAreAllButContinuationBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    // char may be signed, so bytes from 0x80 up can arrive as negative values and must still be
    // sorted correctly.
    EXPECT_EQ(Gui::utf8IsLeadByte(static_cast<char>(byte)), byte < 0x80 || byte >= 0xC0) << byte;
  }
}

std::string hex(const std::string& bytes) {
  std::string text;
  char digits[3];
  // With a signed char, "%02x" would get a sign-extended value and print more than two digits for
  // bytes from 0x80 up.
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    text += digits;
  }
  return text;
}

// Every lead byte with every second byte, plus random tails, judged by
// Python's decoder. It refuses values above U+10FFFF outright, where this
// decoder steps over four bytes; both report no character.
TEST(Utf8Test, AgreesWithPythonsDecoder) {
  std::vector<std::string> samples;
  // The fixed seed gives the same samples in each run.
  std::mt19937 random(17);
  const char continuations[] = {'\x80', '\xBF', '\x9F', '\xA0', '\x8F', '\x90', 'A'};
  for (int b0 = 0; b0 < 256; ++b0) {
    // Each pair gives samples of two, three and four bytes, 256 * 256 * 3 = 196608 in total.
    for (int b1 = 0; b1 < 256; ++b1) {
      std::string sample{static_cast<char>(b0), static_cast<char>(b1)};
      samples.push_back(sample);
      sample += continuations[random() % sizeof continuations];
      samples.push_back(sample);
      sample += continuations[random() % sizeof continuations];
      samples.push_back(sample);
    }
  }
  TestSupport::TemporaryFolder folder("lumora-utf8");
  std::string input;
  // Hex keeps one sample to a line even when its bytes include a line break or a zero.
  for (const std::string& sample : samples) input += hex(sample) + "\n";
  TestSupport::writeFile(folder.file("in.txt"), input);
  std::string output;
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/gui/scripts/utf8_first_char.py",
                                     folder.file("in.txt")},
                                    &output),
            0);
  std::istringstream lines(output);
  for (const std::string& sample : samples) {
    int code = 0;
    unsigned int count = 0;
    // Answers are matched to samples by order alone, so a missing one has to stop the test.
    ASSERT_TRUE(lines >> code >> count);
    if (code > 0xFFFF) code = -1;
    unsigned int ours = 0;
    const int decoded = Gui::utf8Next(sample.data(), sample.size(), ours);
    const auto lead = static_cast<unsigned char>(sample[0]);
    if (decoded == -1 && ours == 4 && code == -1 && lead >= 0xF4) continue;
    ASSERT_EQ(decoded, code) << hex(sample);
    ASSERT_EQ(ours, count) << hex(sample);
  }
}

}  // namespace
