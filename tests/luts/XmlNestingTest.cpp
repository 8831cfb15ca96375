#include <gtest/gtest.h>

#include <string>

#include "luts/KLlut.h"
#include "luts/VestaLookFile.h"
#include "luts/XmlNesting.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

TEST(XmlNesting, CountsElementsAsTheParserSeesThem) {
  struct Case {
    const char* text;
    int depth;
  } cases[] = {
      {"", 0},
      {"plain text", 0},
      {"<?xml version=\"1.0\"?><!DOCTYPE a><a><b/><c><d>x</d></c></a>", 3},
      {"<a><!-- <b><c><d> --></a>", 1},
      {"<a><![CDATA[<b><c>]]></a>", 1},
      {"<a x='>' y=\"/>\"><b></b><b></b></a>", 2},
      {"</a></a><a><b>", 2},
      {"<a><b", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlNesting::depth(c.text), c.depth) << c.text;
}

// A document of a few hundred kilobytes of opening tags would overflow the
// parser's stack: the readers refuse it with their own messages instead.
TEST(XmlNesting, DeepDocumentsAreRefusedByTheReaders) {
  std::string deep = "<kovcam>";
  for (int level = 0; level < 300000; ++level) deep += "<a>";
  std::string shallow = "<kovcam>";
  for (int level = 1; level < XmlNesting::kMaxDepth; ++level) shallow += "<a>";

  VestaLookFile look;
  EXPECT_EQ(look.parse(deep).message, "Malformed XML in prepareXmlRoot: elements nested deeper than 256 levels");
  EXPECT_EQ(look.parse(shallow).message.find("nested"), std::string::npos);

  TemporaryFolder dir;
  const std::string path = dir.file("deep.xml");
  writeFile(path, deep);
  EXPECT_EQ(look.load(path).message, "Error reading XML file: elements nested deeper than 256 levels");
  KLlut<unsigned short> lut(1, 2);
  EXPECT_EQ(lut.readFile(path, 4, 0).message, "Could not load file \"" + path + "\".");
  EXPECT_TRUE(lut.readFile(path, 3, 0).isError);
  int channels = 0, depth = 0;
  EXPECT_FALSE(KLlut<unsigned short>::analyzeLutFile(channels, depth, path, false).isError);
}
