#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "extractor/ClipFileName.h"

// The scan tells clip names by their ends as the patterns ".(mov|qt)$" and
// ".(mxf)$" do: the regular expressions themselves judge each name.
TEST(ClipFileName, EndsAsTheScanPatternsMatch) {
  const std::regex quicktime(".(mov|qt)$");
  const std::regex mxf(".(mxf)$");
  const std::string names[] = {"A001.mov", "a.qt", "/x/clip.MOV", "mov", "qt", "xmov", ".qt", "a.mov.txt",
                               "a\nmov", "a\rqt", "\nmov", "b.mxf", "mxf", "c.mxf\n", "dir/.mxf", "", "a.q t",
                               "take.movqt", "e.mox"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(hasClipExtension(name, "mov") || hasClipExtension(name, "qt"), std::regex_search(name, quicktime));
    EXPECT_EQ(hasClipExtension(name, "mxf"), std::regex_search(name, mxf));
  }
}
