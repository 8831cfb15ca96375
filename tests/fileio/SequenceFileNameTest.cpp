/*
 * Pins down how sequence names such as "shot_1-100####.dpx" turn into file names and counts, and
 * how they convert to and from printf patterns. Two helpers turn thrown ErrorValue objects into
 * text, so that one table can hold results and errors alike. The last test covers SequenceName,
 * which reports errors by return value and keeps directory, prefix, digits and postfix apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ErrorValue.h"
#include "fileio/SequenceFileName.h"
#include "fileio/SequenceName.h"

namespace {

// The name for index, or "!" and the message it threw.
std::string fileName(const std::string& name, int index, bool skipCheck = true) {
  try {
    return getSequenceFileName(name, index, skipCheck);
  } catch (const ErrorValue& error) {
    return "!" + error.message;
  }
}

// Uses the same "!" convention as fileName, and gives the count as text so that counts and errors
// fit in one column.
std::string length(const std::string& name) {
  try {
    return std::to_string(getSequenceLength(name));
  } catch (const ErrorValue& error) {
    return "!" + error.message;
  }
}

}  // namespace

// An index counts images from zero, not frame numbers. With the ranges 1-5,10-12, index 4 is frame
// 5 and index 5 jumps the gap to frame 10. Without a range the index is itself the frame number,
// and without placeholders the name comes back unchanged for whatever index the table gives.
TEST(SequenceFileName, NamesAndCounts) {
  struct Case {
    // The start of a range takes no more digits than its end. In "clip7001-100###.dpx" the end has
    // three, so the range is 001-100 and the 7 stays in the name. In "s_0000000001-3##.dpx" only
    // the final 1 is the start, and nine zeros stay before the padded 01.
    std::string name;
    // "0" stands for placeholders without a range, where the length is open; "1" is given for a
    // name without placeholders.
    std::string count;
    int index;
    // With the check skipped, a number wider than its placeholders is written in full, so 12345 in
    // four places gives "shot_12345.dpx". A '#' in a folder name is not a placeholder.
    std::string file;
  } cases[] = {
      {"shot_1-100####.dpx", "100", 0, "shot_0001.dpx"},
      {"shot_1-100####.dpx", "100", 99, "shot_0100.dpx"},
      {"shot_1-100####.dpx", "100", 100,
       "!Image counter 101 exceeds range as specified in sequence 'shot_1-100####.dpx'"},
      {"shot_1-5,10-12####.dpx", "8", 5, "shot_0010.dpx"},
      {"shot_1-5,10-12####.dpx", "8", 7, "shot_0012.dpx"},
      {"shot_1-5,10-12####.dpx", "8", 4, "shot_0005.dpx"},
      {"shot_####.dpx", "0", 7, "shot_0007.dpx"},
      {"shot_####.dpx", "0", 12345, "shot_12345.dpx"},
      {"shot_@@#@.dpx", "0", 3, "shot_0003.dpx"},
      {"shot.####", "0", 3, "shot.0003"},
      {"shot_100####.dpx", "0", 2, "shot_1000002.dpx"},
      {"clip7001-100###.dpx", "100", 0, "clip7001.dpx"},
      {"plain.dpx", "1", 42, "plain.dpx"},
      {"C:\\frames\\a_1-3##.dpx", "3", 2, "C:\\frames\\a_03.dpx"},
      {"C:/frames/a_1-3##.dpx", "3", 2, "C:/frames/a_03.dpx"},
      {"/cygdrive/c/f_1-2#.dpx", "2", 1, "/cygdrive/c/f_2.dpx"},
      {"dir#1/take.dpx", "1", 0, "dir#1/take.dpx"},
      {"100%/s_1-2##.dpx", "2", 0, "100%/s_01.dpx"},
      {".dpx", "!Filename is too short : '.dpx'.", 0, "!Filename is too short : '.dpx'."},
      {"", "1", 0, ""},
      {"///", "1", 0, "///"},
      {"s_99999999999-99999999999##.dpx", "!Frame number '99999999999' is too large in sequence "
       "'s_99999999999-99999999999##.dpx'", 0, "!Frame number '99999999999' is too large in sequence "
       "'s_99999999999-99999999999##.dpx'"},
      {"s_0000000001-3##.dpx", "3", 0, "s_00000000001.dpx"},
      {"s_9-5#.dpx", "5", 0, "!Image counter 9 exceeds range as specified in sequence 's_9-5#.dpx'"},
      {"s_2147483647-2147483647#.dpx", "1", 1,
       "!Image counter 2147483648 exceeds range as specified in sequence 's_2147483647-2147483647#.dpx'"},
      {"s_0-2147483647#.dpx", "!Sequence 's_0-2147483647#.dpx' holds too many images", 0, "s_0.dpx"},
  };
  for (const Case& c : cases) {
    // Count and name are checked independently, since one can fail while the other works:
    // 0-2147483647 holds one image more than an int can count, yet index 0 still has a name.
    EXPECT_EQ(length(c.name), c.count) << c.name;
    EXPECT_EQ(fileName(c.name, c.index), c.file) << c.name << " index " << c.index;
  }
  // Passing false turns the width check on: 12345 needs five digits and there are four
  // placeholders.
  EXPECT_EQ(fileName("shot_####.dpx", 12345, false),
            "!There are not enough placeholders in the sequence name 'shot_####.dpx'.\n");
  // Index 99 is frame 100, which needs three digits where two are offered.
  EXPECT_EQ(fileName("shot_1-100##.dpx", 99, false),
            "!There are not enough placeholders in the sequence name 'shot_1-100##.dpx'.\n");
  // The message is compared by its first 38 characters only, because the rest would repeat a name
  // of thousands of characters.
  const std::string tooLong = fileName("s_" + std::string(5000, '#') + ".dpx", 1);
  EXPECT_EQ(tooLong.substr(0, 38), "!The file name of image 1 of sequence ") << tooLong.substr(0, 80);
  // Two characters of prefix, 4000 padded digits and four of extension make 4006, a length that is
  // still accepted.
  EXPECT_EQ(fileName("s_" + std::string(4000, '#') + ".dpx", 1).size(), 4006u);
  // Indices 0 to 4 cover frames 1 to 5 and index 5 is frame 10, so index 6 is frame 11.
  EXPECT_EQ(getSequenceFrameNumber("shot_1-5,10-12####.dpx", 6), 11);
}

TEST(SequenceFileName, PrintfPatternConversions) {
  EXPECT_EQ(sequenceNameFromPrintfPattern("img_%04d.dpx", false), "img_####.dpx");
  // With true, the full range that four digits can hold is written in front of the placeholders.
  EXPECT_EQ(sequenceNameFromPrintfPattern("img_%04d.dpx", true), "img_0000-9999####.dpx");
  EXPECT_EQ(printfPatternFromSequenceName("a#/img_###.dpx"), "a#/img_%03d.dpx");
  EXPECT_EQ(printfPatternFromSequenceName("img.dpx"), "");
  // The rows follow the text between '%' and 'd': missing marks, nothing between them, something
  // that is not a number, and zero. "%d" alone is refused for its length before that.
  const std::pair<const char*, const char*> bad[] = {
      {"%d", "Invalid sequence name, too short."},
      {"img.dpx", "Cannot find '%' in 'img.dpx'"},
      {"img%.tif", "Cannot find 'd' in 'img%.tif'"},
      {"img%d.tif", "Empty range '%d'"},
      {"img%x4d", "bad_lexical_cast : could not convert 'x4' to int."},
      {"img%0d", "Bad number of number specifier (0)"},
  };
  for (const auto& [pattern, message] : bad) {
    try {
      sequenceNameFromPrintfPattern(pattern, false);
      // Reached only when the call did not throw, which is a failure for these patterns.
      ADD_FAILURE() << pattern;
    } catch (const ErrorValue& error) {
      EXPECT_EQ(error.message, message);
    }
  }
}

TEST(SequenceName, PartsAndPatterns) {
  const SequenceName fromParts("D:/out", "img_", 5, ".dpx");
  EXPECT_EQ(fromParts.getPattern(), "D:/out/img_%05d.dpx");
  // "D:/out/" is seven characters long, so the base name starts at offset 7.
  EXPECT_EQ(fromParts.getBaseNameOffset(), 7);
  EXPECT_EQ(fromParts.getFrameName(42), "D:/out/img_00042.dpx");
  EXPECT_EQ(fromParts.getFrameName(-1), "");

  // A literal '%' never becomes a directive.
  const SequenceName percent("/mnt/100%", "a%s_", 3, "%n.dpx");
  EXPECT_EQ(percent.getFrameName(7), "/mnt/100%/a%s_007%n.dpx");
  SequenceName reparsed;
  // Reads the pattern back in. It has to mark literal percent signs in a way setName understands,
  // or "%s" and "%n" would be taken for format directives and the parts would come back changed.
  ASSERT_FALSE(reparsed.setName(percent.getPattern(), 0).isError);
  EXPECT_EQ(reparsed.getDirectory(), "/mnt/100%");
  EXPECT_EQ(reparsed.getPrefix(), "a%s_");
  EXPECT_EQ(reparsed.getPostfix(), "%n.dpx");
  EXPECT_EQ(reparsed.getFrameName(7), "/mnt/100%/a%s_007%n.dpx");

  struct Case {
    const char* text;
    int options;
    // Empty means success. In the failing rows the directory, prefix and postfix are expected
    // empty and the digits 0.
    const char* error;
    const char* directory;
    const char* prefix;
    // The width from the directive; a bare "%d" counts as 1, and 0 goes with a name that has no
    // number.
    int digits;
    const char* postfix;
  } cases[] = {
      {"D:/out/img.%4d.tif", 0, "", "D:/out", "img.", 4, ".tif"},
      {"img_%d.dpx", 0, "", "", "img_", 1, ".dpx"},
      {"img_%0d.dpx", 0, "format specifier in img_%0d.dpx does not specify integer numbers", "", "", 0, ""},
      {"img.dpx", 0, "missing format specifier in 'img.dpx'", "", "", 0, ""},
      {"dir/img.dpx", SequenceName::kAllowNoNumber, "", "dir", "img.dpx", 0, ""},
      {"img_%4s.dpx", 0, "missing or invalid format specifier in 'img_%4s.dpx'", "", "", 0, ""},
      {"img_%4d%s.dpx", 0, "missing or invalid format specifier in 'img_%4d%s.dpx'", "", "", 0, ""},
      {"img_%99999999999d.dpx", 0, "format specifier in img_%99999999999d.dpx does not specify integer numbers", "",
       "", 0, ""},
      {"dr:/a/./b/img%3d", SequenceName::kNormaliseDrivePath, "", "dr:/a/b", "img", 3, ""},
  };
  for (const Case& c : cases) {
    // A new object for each row, so that parts left from an earlier row cannot pass for a result.
    SequenceName name;
    const ErrorValue result = name.setName(c.text, c.options);
    EXPECT_EQ(result.message, c.error) << c.text;
    EXPECT_EQ(name.getStatus(), !result.isError) << c.text;
    EXPECT_EQ(name.getDirectory(), c.directory) << c.text;
    EXPECT_EQ(name.getPrefix(), c.prefix) << c.text;
    EXPECT_EQ(name.getDigits(), c.digits) << c.text;
    EXPECT_EQ(name.getPostfix(), c.postfix) << c.text;
  }
}
