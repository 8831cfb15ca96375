/*
 * Checks the three lut layouts, indexed text, plain text and binary, in both directions. In the
 * string calls the first flag selects binary and the second, for text, selects an index at the
 * start of each line. Most cases stay in memory through readFromString and writeToString; the last
 * test goes through files, where a type number or the name picks the layout. Readers that fail
 * must name the channel and index concerned where they can.
 */
#include <gtest/gtest.h>

#include "luts/KLlut.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

// The depth becomes the number of lines read, here 2 out of 4. Comments and blank lines are
// accepted ahead of the first entry, and the final line feed is optional.
TEST(KLlutIndexedText, ReadsEntriesInAnyOrderAndLowersTheDepth) {
  for (const char* text : {"# made by hand\n\n2 5 6 7\n0 1 2 3\n", "# made by hand\n\n2 5 6 7\n0 1 2 3"}) {
    KLlut<unsigned short> lut(3, 4);
    ErrorValue result = lut.readFromString(text, false, true);
    ASSERT_FALSE(result.isError) << result.message;
    EXPECT_EQ(lut.getDepth(), 2u);
    EXPECT_EQ(lut.getValue(2, 0), 3);
    // The channels stay back to back at the new depth.
    EXPECT_EQ(lut.getChannel(1), lut.getChannel(0) + 2);
    // At depth 4 this value lay at offset 4 of the storage; at depth 2 it must have moved to
    // offset 2.
    EXPECT_EQ(lut.getValue(1, 0), 2);
  }
  KLlut<unsigned short> full(3, 4);
  ASSERT_FALSE(full.readFromString("3 1 1 1\n2 2 2 2\n1 3 3 3\n0 4 4 4\n", false, true).isError);
  EXPECT_EQ(full.getDepth(), 4u);
  EXPECT_EQ(full.getValue(2, 3), 1);
}

TEST(KLlutIndexedText, StopsAfterDepthLinesAndAcceptsEmptyText) {
  KLlut<float> lut(1, 2);
  // Depth 2 ends the reading after two lines, so neither index 2, which is out of range, nor the
  // unreadable fourth line causes an error. Words after the last channel are ignored.
  ASSERT_FALSE(lut.readFromString("0 0.5\n1 1.5 remark\n2 2.5\nnot even read\n", false, true).isError);
  EXPECT_EQ(lut.getValue0(1), 1.5f);
  for (int channels : {1, 3, 4}) {
    KLlut<unsigned char> empty(channels, 5);
    EXPECT_FALSE(empty.readFromString("# nothing\n\n", false, true).isError);
    // Text without entries is a valid lut of depth 0, not a failure.
    EXPECT_EQ(empty.getDepth(), 0u);
  }
}

// Once the first entry is read, comments and blank lines are refused, though they are allowed
// before it. The index is read as an unsigned 32-bit number: -1 wraps to 4294967295, and
// 4294967296 is held at that same maximum, so both fail the range check instead of landing on a
// valid entry.
TEST(KLlutIndexedText, BadLinesAreRefused) {
  struct Case {
    int channels;
    std::string text;
    const char* message;
  } cases[] = {
      {3, "2 5 6 7\n# later\n0 1 2 3\n", "comment within lut data"},
      {3, "2 5 6 7\n\n0 1 2 3\n", "empty line within lut data"},
      {3, "2 5 6 7\n  \t\n0 1 2 3\n", "empty line within lut data"},
      {3, "5 1 2 3\n", "Index 5 out of range."},
      {3, "-1 1 2 3\n", "Index 4294967295 out of range."},
      {3, "4294967296 1 2 3\n", "Index 4294967295 out of range."},
      {3, "4 1 2 3\n4 1 2 3\n", "Index 4 specified twice."},
      {3, "0 1 2\n", "Incorrect number of channels."},
      {1, "0\n", "Incorrect number of channels 1."},
      {2, "0 1 2\n", "Internal error: no default format for this datatype."},
      {1, "0 70000\n", "Value out of range for channel 0 at index 0."},
      {3, "1 1 -2 3\n", "Value out of range for channel 1 at index 1."},
      {1, std::string(3000, '1') + "\n", "Line 1 of lut data is too long or unreadable."},
  };
  for (const Case& c : cases) {
    KLlut<unsigned short> lut(c.channels, 5);
    // Only the first 20 characters are printed on failure, since one case is 3000 digits long.
    EXPECT_EQ(lut.readFromString(c.text, false, true).message, c.message) << c.text.substr(0, 20);
    // A refused text must not lower the depth, even when some lines were read before the bad one.
    EXPECT_EQ(lut.getDepth(), 5u);
  }
}

TEST(KLlutPlainText, ReadsValuesEntryByEntry) {
  KLlut<unsigned char> lut(1, 3);
  // Line breaks are ordinary white space here; the values simply fill the entries in order.
  ASSERT_FALSE(lut.readFromString("10 20\n30", false, false).isError);
  EXPECT_EQ(lut.getValue0(2), 30);
  KLlut<double> rgb(3, 2);
  ASSERT_FALSE(rgb.readFromString("1 2 3 4.5 5e1 -6", false, false).isError);
  // The second entry is 4.5, 50, -6, so channel 1 of entry 1 is 50.
  EXPECT_EQ(rgb.getValue(1, 1), 50.0);
  EXPECT_EQ(rgb.getValue(2, 1), -6.0);

  // Text ending right after a number is reported as an unexpected end, while a trailing space
  // makes the next read start and fail as an invalid value. 256 is one more than an unsigned char
  // holds.
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"10 20 30", "unexpected end of file while trying to read value for color 0 , index 3"},
      {"10 20 30 ", "invalid value for color 0 of 1 , index 3 of 4"},
      {"10 20 256 1", "invalid value for color 0 of 1 , index 2 of 4"},
      {"10 x 1 1", "invalid value for color 0 of 1 , index 1 of 4"},
      {"", "invalid value for color 0 of 1 , index 0 of 4"},
  };
  for (const Case& c : cases) {
    KLlut<unsigned char> four(1, 4);
    EXPECT_EQ(four.readFromString(c.text, false, false).message, c.message) << c.text;
  }
}

// A number beyond the element type's range is refused in both text layouts,
// never stored as 0 or infinity; one too small for a double reads as 0.
TEST(KLlutTextLayouts, NumbersBeyondTheFloatingRangeAreRefused) {
  KLlut<double> wide(1, 2);
  EXPECT_EQ(wide.readFromString("1 1e400", false, false).message, "invalid value for color 0 of 1 , index 1 of 2");
  EXPECT_EQ(wide.readFromString("0 1\n1 -1.5e999\n", false, true).message,
            "Value out of range for channel 0 at index 1.");
  ASSERT_FALSE(wide.readFromString("1e-400 -1.5e308", false, false).isError);
  EXPECT_EQ(wide.getValue0(0), 0.0);
  EXPECT_EQ(wide.getValue0(1), -1.5e308);

  KLlut<float> narrow(1, 2);
  // The largest float is about 3.4028e38, so 3.5e38 is refused and 3.4e38 below is kept.
  EXPECT_EQ(narrow.readFromString("1 3.5e38", false, false).message, "invalid value for color 0 of 1 , index 1 of 2");
  EXPECT_EQ(narrow.readFromString("0 1\n1 -1e39\n", false, true).message,
            "Value out of range for channel 0 at index 1.");
  ASSERT_FALSE(narrow.readFromString("0.25 3.4e38", false, false).isError);
  EXPECT_EQ(narrow.getValue0(1), 3.4e38f);
}

TEST(KLlutBinary, TakesExactlyTheBytesOfTheShape) {
  // 3 channels * 4096 entries * 2 bytes = 24576.
  std::string bytes(24576, '\0');
  bytes[2 * 4096 * 2] = 0x34;  // channel 2, entry 0, little-endian 0x1234
  bytes[2 * 4096 * 2 + 1] = 0x12;
  KLlut<unsigned short> lut(3, 4096);
  // Bytes beyond the shape are ignored, whereas one byte too few, as in the call below, is an
  // error.
  ASSERT_FALSE(lut.readFromString(bytes + "extra", true, true).isError);
  EXPECT_EQ(lut.getValue2(0), 0x1234);
  EXPECT_EQ(lut.readFromString(bytes.substr(1), true, true).message, "Unexpected end of file.");
  KLlut<unsigned short> none(3, 0);
  EXPECT_FALSE(none.readFromBuffer("", 0, true).isError);
  // Starts non-empty to show that the writer replaces the string instead of appending to it.
  std::string out = "x";
  EXPECT_EQ(none.writeToString(out, true, false), 0);
  EXPECT_EQ(out, "");
}

TEST(KLlutWriters, TextLayoutsReadBack) {
  KLlut<unsigned short> lut(1, 3);
  lut.setValue(1, 512);
  lut.setValue(2, 65535);
  std::string indexed, plain;
  ASSERT_EQ(lut.writeToString(indexed, false, true), 0);
  ASSERT_EQ(lut.writeToString(plain, false, false), 0);
  EXPECT_EQ(indexed, "0 0\n1 512\n2 65535\n");
  EXPECT_EQ(plain, "0\n512\n65535\n");
  KLlut<unsigned short> fromIndexed(1, 3), fromPlain(1, 3);
  ASSERT_FALSE(fromIndexed.readFromString(indexed, false, true).isError);
  ASSERT_FALSE(fromPlain.readFromString(plain, false, false).isError);
  EXPECT_EQ(fromIndexed.getValue0(2), 65535);
  EXPECT_EQ(fromPlain.getValue0(1), 512);

  KLlut<float> real(3, 1);
  real.setValues(0, 0.0000004f, 1.25f, 12.0f);
  std::string text;
  ASSERT_EQ(real.writeToString(text, false, true), 0);
  // Floats are written with six decimals, so 0.0000004 becomes zero and does not survive a round
  // trip.
  EXPECT_EQ(text, "0 0.000000 1.250000 12.000000\n");
}

TEST(KLlutWriters, FileTypeChoosesTheLayout) {
  TemporaryFolder dir;
  KLlut<unsigned int> lut(3, 2);
  // The four bytes of 0x01020304 all differ, so a wrong byte order would show; in decimal it is
  // 16909060.
  lut.setValues(1, 1, 2, 0x01020304);
  // Type 5 lets the name decide: these two extensions give binary and other names indexed text.
  ASSERT_EQ(lut.writeFile(dir.file("a.RAWLUT"), 5), 0);
  ASSERT_EQ(lut.writeFile(dir.file("b.binlut"), 5), 0);
  ASSERT_EQ(lut.writeFile(dir.file("c.txt"), 5), 0);
  ASSERT_EQ(lut.writeFile(dir.file("d.txt"), 1), 0);
  EXPECT_EQ(readFile(dir.file("c.txt")), "0 0 0 0\n1 1 2 16909060\n");
  EXPECT_EQ(readFile(dir.file("d.txt")), "0 0 0\n1 2 16909060\n");
  for (const char* name : {"a.RAWLUT", "b.binlut"}) {
    // An independent reader confirms little-endian values stored channel by channel: 0 1, then 0
    // 2, then 0 and the large one.
    ASSERT_EQ(runProgram({pythonInterpreter(), "-c",
                   "import numpy, sys; a = numpy.fromfile(sys.argv[1], '<u4');"
                   "sys.exit(0 if list(a) == [0, 1, 0, 2, 0, 0x01020304] else 1)",
                   dir.file(name)}),
              0)
        << name;
  }
  LogCapture log;
  EXPECT_EQ(lut.writeFile("/nonexistent/x.txt", 0), -1);
  EXPECT_TRUE(log.contains("could not open \"/nonexistent/x.txt\"."));
  // On Linux /dev/full can be opened but refuses writes for lack of space, so this reaches the
  // write error, not the open error above.
  EXPECT_EQ(lut.writeFile("/dev/full", 0), -1);
}
