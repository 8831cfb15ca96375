/*
 * Checks how output names are built from templates and how reel, scene and take are read out of a
 * file name. The template tests pass fixed values and compare the whole expanded string, including
 * variables that stay as written because they cannot be filled in. The parser tests compare the
 * three output strings, which are emptied first, and the error text for names that do not fit.
 */
#include <gtest/gtest.h>

#include "base/ErrorValue.h"
#include "fileio/OutputNameTemplates.h"

TEST(OutputNameTemplates, PathTemplates) {
  struct Case {
    const char* pattern;
    const char* input;
    const char* expected;
  };
  // $inputfile loses its extension and the frame part before it: "shot_1-100####.dpx" leaves
  // "shot_", and digits alone leave nothing. "$seqdir:1:1" drops one part at the front and one at
  // the end, so /mnt/in/day1/cam/clip.dpx becomes in/day1/cam. A suffix that is not understood
  // stays in the text after the full path.
  const Case cases[] = {
      {"$globaldir/$resolution/$inputfile", "D:/in/clip.0001.dpx", "D:/out/1920x1080/D:/in/clip"},
      {"$inputfile_copy", "D:/in/shot_1-100####.dpx", "D:/in/shot__copy"},
      {"$inputfile", "D:\\in\\A001C002.mxf", "D:/in/A001C002"},
      {"$inputfile", "D:/in/take12", "D:/in/take"},
      {"x/$inputfile/y", "0001.dpx", "x//y"},
      {"$reel-$scene-$take.$format $reel", "a.dpx", "R1-S2-T3.dpx $reel"},
      // The drive colon goes first, so "D:/out" is no longer a shared part.
      {"$globaldir/$seqdir/f", "D:/out/day1/cam/clip.dpx", "D:/out/D/out/day1/cam/clip.dpx/f"},
      {"$globaldir/$seqdir/f", "D:/outside/clip.dpx", "D:/out/D/outside/clip.dpx/f"},
      {"$globaldir/$seqdir:1:1/f", "/mnt/in/day1/cam/clip.dpx", "D:/out/in/day1/cam/f"},
      {"$globaldir/$seqdir:+1/f", "/mnt/in/day1/cam/clip.dpx", "D:/out/clip.dpx/f"},
      {"$globaldir/$seqdir:9/f", "/mnt/in/clip.dpx", "D:/out/f"},
      {"$globaldir/$seqdir:x/f", "/mnt/in/clip.dpx", "D:/out//mnt/in/clip.dpx:x/f"},
      {"$globaldir/$seqdir:1", "/mnt/in/clip.dpx", "D:/out//mnt/in/clip.dpx:1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expandOutputPathTemplate(c.pattern, 1920, 1080, "D:/out", "R1", "S2", "T3", c.input, "dpx"), c.expected)
        << c.pattern << " with " << c.input;
}

TEST(OutputNameTemplates, FileNameTemplates) {
  // $0 is the last part of the path and $1 the folder above it. In the next call $9 asks for a
  // level that /a/b does not have, and it and the $1 after it stay as written.
  EXPECT_EQ(expandOutputFileNameTemplate("$1_$0", "", "", "D:/in/A001/frame.dpx", "", "", "", "", 0, 0),
            "A001_frame.dpx");
  EXPECT_EQ(expandOutputFileNameTemplate("$inputfile_$timecode_$resolution_$9_$1", "/in/clip.0007.dpx",
                                         "10-00-00-00", "/a/b", "", "", "", "", 2048, 1080),
            "/in/clip_10-00-00-00_2048x1080_$9_$1");
  EXPECT_EQ(splitPathReversed("/a//b/c", "/"), (std::vector<std::string>{"c", "b", "", "a"}));
  EXPECT_EQ(splitPathReversed("a", "/"), std::vector<std::string>{"a"});
  EXPECT_EQ(getOutputFileNameVariables(), (std::vector<std::string>{"$inputfile", "$timecode"}));
  EXPECT_EQ(getOutputPathVariables().size(), 8u);
}

TEST(OutputNameTemplates, ReelSceneAndTakeFromFileNames) {
  struct Case {
    const char* name;
    const char* reel;
    const char* scene;
    const char* take;
  };
  const Case cases[] = {
      {"A001_S12_T3_0001.dpx", "A001", "S12", "T3"},
      {"Scene4_Reel7_T2_0001.dpx", "Reel7", "Scene4", "T2"},
      // Digits on both sides of an underscore join while reel or scene is empty,
      // and so do a letter and a digit.
      {"A001C003_110101_R1AB_0001.dpx", "A001C003_110101", "", ""},
      {"shot_take_2_12_0001.dpx", "", "", "shot_take_2_12"},
      {"_A001_S1_T1_x.dpx", "_A001", "S1", "T1"},
  };
  for (const Case& c : cases) {
    // The preset values show that a part not found in the name comes back empty and does not keep
    // its old content.
    std::string reel = "old", scene = "old", take = "old";
    const ErrorValue result = parseFileNameToReelSceneTake(c.name, reel, scene, take);
    EXPECT_FALSE(result.isError) << c.name << ": " << result.message;
    EXPECT_EQ(reel, c.reel) << c.name;
    EXPECT_EQ(scene, c.scene) << c.name;
    EXPECT_EQ(take, c.take) << c.name;
  }
  std::string reel = "old", scene, take;
  // "A001.dpx" has 8 characters, one too few. The call fails, yet reel has already been emptied.
  EXPECT_EQ(parseFileNameToReelSceneTake("A001.dpx", reel, scene, take).message,
            "parseFileNameToReelSceneTake: expected at least 9 characters, got 8");
  EXPECT_EQ(reel, "");
  EXPECT_EQ(parseFileNameToReelSceneTake("a1_b1_c1_d1_e1.dpx", reel, scene, take).message,
            "Already set reel scene and take but there are some unprocessed underscores.");
  EXPECT_FALSE(parseFileNameToReelSceneTake("A001_S12_T3_", reel, scene, take).isError);
}
