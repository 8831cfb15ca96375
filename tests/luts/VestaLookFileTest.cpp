/*
 * Checks reading, writing and validation of camera look documents by VestaLookFile. Most tests
 * take a document in through parse() or load(), or set values directly, then compare getters,
 * messages or the text from toXml() and save(). Written files are also judged by xmllint and a
 * Python script, so both programs must be available when the tests run. Size and shape limits are
 * probed on both sides of their bounds, and files live in a TemporaryFolder local to the test.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <vector>

#include "luts/VestaLookFile.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace {

// Compared byte for byte with toXml(), so tabs, line breaks and the six decimals are part of the
// expected format.
const char* kDefaultXml =
    "<!-- KOVA Digital Camera Look File -->\n"
    "<!-- This XML format is used to import color settings into the camera(\"look file\")-->\n"
    "<kovcam version=\"1.0\" camera=\"vesta\">\n"
    "\t<Saturation>\n\t\t1.000000\n\t</Saturation>\n"
    "\t<PrinterLight>\n\t\t0.000000 0.000000 0.000000\n\t</PrinterLight>\n"
    "\t<SOPNode>\n"
    "\t\t<Slope>1.000000 1.000000 1.000000</Slope>\n"
    "\t\t<Offset>0.000000 0.000000 0.000000</Offset>\n"
    "\t\t<Power>1.000000 1.000000 1.000000</Power>\n"
    "\t</SOPNode>\n"
    "</kovcam>\n";

// The wrapper counts towards the limits tested below: it is itself one node and one level of
// nesting.
std::string look(const std::string& body) { return "<kovcam>" + body + "</kovcam>"; }

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

}  // namespace

TEST(VestaLookFile, NewObjectWritesTheDefaultDocument) {
  VestaLookFile file;
  EXPECT_EQ(file.toXml(), kDefaultXml);
  file.setComment("abc");
  // The user's comment goes between the fixed header comments and the root element, with one space
  // of padding on each side.
  EXPECT_NE(file.toXml().find("-->\n<!-- abc -->\n<kovcam"), std::string::npos);
  VestaLookFile parsed;
  ASSERT_FALSE(parsed.parse(kDefaultXml).isError);
  EXPECT_EQ(parsed.toXml(), kDefaultXml);
}

// Every document we write is well-formed for an independent parser, also with
// a comment that would end or break an XML comment, and its values read back.
TEST(VestaLookFile, WrittenDocumentsAreWellFormedXml) {
  TemporaryFolder dir;
  VestaLookFile file;
  // XML forbids "--" inside a comment and a "-" right before its closing mark, so this text cannot
  // be written unchanged.
  file.setComment("graded -- by <a> & b ]]> --> -");
  file.setSaturation(1.25);
  file.setSlope(0.9, 1.0, 1.1);
  const unsigned short table[] = {1, 4, 2, 5, 3, 6};  // three columns of two rows
  ASSERT_FALSE(file.setToneMapLut(table, 2, 3).isError);
  const std::string path = dir.file("look.xml");
  ASSERT_FALSE(file.save(path).isError);
  EXPECT_EQ(runProgram({"xmllint", "--noout", path}), 0);
  // The script reports through its exit code, and an exception in it also ends with a nonzero
  // code. It expects the table row by row, 1 2 3 and then 4 5 6, although setToneMapLut() took it
  // column by column.
  ASSERT_EQ(runProgram({pythonInterpreter(), "-c",
                 "import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot();"
                 "t = r.find('ToneMapLut'); v = t.text.split();"
                 "ok = r.tag == 'kovcam' and float(r.find('Saturation').text) == 1.25 and "
                 "r.find('SOPNode/Slope').text.split()[2] == '1.100000' and t.get('rows') == '2' and "
                 "t.get('cols') == '3' and v == ['1', '2', '3', '4', '5', '6'];"
                 "sys.exit(0 if ok else 1)",
                 path}),
            0);
  VestaLookFile back;
  ASSERT_FALSE(back.load(path).isError);
  int rows = 0, cols = 0;
  const unsigned short* values = back.getToneMapLut(rows, cols);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(std::vector<unsigned short>(values, values + 6), std::vector<unsigned short>(table, table + 6));
  EXPECT_EQ(back.getSaturation(), 1.25);
  // On Linux /dev/full opens normally and fails when data is written out, so this error can only
  // be noticed after opening. The path in the next check already fails to open.
  EXPECT_TRUE(file.save("/dev/full").isError);
  EXPECT_EQ(file.save("/nonexistent/look.xml").message, "Error writing XML: error opening file.");
}

// "%f" spells out every integer digit; values near the top of the double
// range must still give a whole document that reads back.
TEST(VestaLookFile, HugeValuesWriteAWholeDocument) {
  VestaLookFile file;
  // 1e308 takes 309 digits before the decimal point. With six decimals each, the three values need
  // more than 900 characters in a single element.
  ASSERT_FALSE(file.parse(look("<PrinterLight>1e300 -1e300 1e308</PrinterLight>")).isError);
  file.setPower(1e300, 1e300, 1e300);
  VestaLookFile back;
  ASSERT_FALSE(back.parse(file.toXml()).isError);
  double r = 0, g = 0, b = 0;
  back.getPrinterLight(r, g, b);
  EXPECT_DOUBLE_EQ(r, 1e300);
  EXPECT_DOUBLE_EQ(g, -1e300);
  EXPECT_DOUBLE_EQ(b, 1e308);
  back.getPower(r, g, b);
  EXPECT_DOUBLE_EQ(b, 1e300);
}

TEST(VestaLookFile, ToneMapColumnsFollowTheEntries) {
  VestaLookFile file;
  // The text lists entries row by row, while the table keeps each column as a channel. Value 4 is
  // the first entry of the second row, hence channel 0, index 1.
  ASSERT_FALSE(file.parse(look("<ToneMapLut rows=\"2\" cols=\"3\">1 2 3\n4 5 6</ToneMapLut>")).isError);
  const KLlut<unsigned short>& table = file.getToneMapLutObject();
  EXPECT_EQ(table.getValue(0, 1), 4);
  EXPECT_EQ(table.getValue(1, 0), 2);
  EXPECT_EQ(table.getValue(2, 1), 6);
  int rows = 0, cols = 0;
  const unsigned short* values = file.getToneMapLut(rows, cols);
  EXPECT_EQ(std::vector<unsigned short>(values, values + 6), (std::vector<unsigned short>{1, 4, 2, 5, 3, 6}));
}

TEST(VestaLookFile, FindsKovcamBelowAnotherRoot) {
  VestaLookFile file;
  ASSERT_FALSE(file.parse("<clip><kovcam><Saturation>0.5</Saturation></kovcam></clip>").isError);
  EXPECT_EQ(file.getSaturation(), 0.5);
  EXPECT_EQ(file.parse("<clip/>").message, "Malformed XML: No <kovcam> element found");
  // rfind() with position 0 tests for a prefix, which leaves the rest of the message open.
  EXPECT_EQ(file.parse("").message.rfind("Malformed XML in prepareXmlRoot: ", 0), 0u);
  EXPECT_EQ(file.load("/nonexistent/look.xml").message.rfind("Error reading XML file: ", 0), 0u);
}

TEST(VestaLookFile, ReadingFailures) {
  // Messages are compared in full. The table that announces 4096 rows supplies three values, at
  // indexes 0 to 2, so its message names index 3 as the first one missing.
  struct Case {
    std::string body;
    std::string message;
  } cases[] = {
      {"<ToneMapLut rows=\"1\" cols=\"4\">1 2 3 4</ToneMapLut>",
       "Value 4 of attribut col of ToneMapLut element is out of range (1,2,3)"},
      {"<ToneMapLut rows=\"70000\" cols=\"1\"></ToneMapLut>",
       "Value 70000 of attribut rows of ToneMapLut element is out of range"},
      {"<ToneMapLut rows=\"abc\" cols=\"1\"></ToneMapLut>",
       "Could not read attribute rows of ToneMapLut element in Look XML: value is not an integer."},
      {"<ToneMapLut rows=\"1\">5</ToneMapLut>",
       "Could not read attribute cols of ToneMapLut element in Look XML: attribute is missing."},
      {"<ToneMapLut rows=\"4096\" cols=\"1\">1 2 3</ToneMapLut>",
       "unexpected end of file while trying to read value for color 0 , index 3"},
      {"<PrinterLight>1 2</PrinterLight>",
       "unexpected end of stream while trying to read value for printer lights in loop index 2. Text: ' 1 2'"},
      {"<PrinterLight>1 x 3</PrinterLight>", "invalid value for printer lights"},
      {"<SOPNode><Slope>1 <b/> 2 3</Slope></SOPNode>", "VestaLookFile::setXML: Could not parse look data"},
      {"<SOPNode><Power>1 2</Power></SOPNode>", "unexpected end of stream while trying to read value for power"},
      {"<Saturation>abc</Saturation>", "invalid value for saturation"},
  };
  TemporaryFolder dir;
  for (const Case& c : cases) {
    VestaLookFile file;
    EXPECT_EQ(file.parse(look(c.body)).message, c.message) << c.body;
    // Whatever was kept, nothing written or reported reaches past the table.
    int rows = 0, cols = 0;
    // A failed parse may or may not leave a table behind. If one is handed out, its row count must
    // match the real depth, or a caller looping over the rows would read past the storage.
    if (file.getToneMapLut(rows, cols) != nullptr) {
      EXPECT_EQ(static_cast<uint32_t>(rows), file.getToneMapLutObject().getDepth());
    }
    ASSERT_FALSE(file.save(dir.file("after.xml")).isError);
    EXPECT_EQ(runProgram({"xmllint", "--noout", dir.file("after.xml")}), 0) << c.body;
  }
  VestaLookFile commented;
  // A comment between the numbers is skipped, whereas the element between the numbers of the Slope
  // case above makes parsing fail.
  ASSERT_FALSE(commented.parse(look("<SOPNode><Offset>0.1 <!-- x --> 0.2 0.3</Offset></SOPNode>")).isError);
  double r = 0, g = 0, b = 0;
  commented.getOffset(r, g, b);
  EXPECT_EQ(g, 0.2);
}

// A file larger than any look is refused by its size, before a byte of it is
// read, with its name; the largest look we write, and a file of the largest
// size, load. The large files are sparse.
TEST(VestaLookFile, FilesLargerThanAnyLookAreRefusedUnread) {
  TemporaryFolder dir;
  constexpr int kRows = VestaLookFile::kMaxToneMapRows;
  constexpr int kColumns = VestaLookFile::kMaxToneMapColumns;
  VestaLookFile largest;
  // 65535 has five digits, the most an unsigned short can need, so this table gives the longest
  // text for its shape.
  const std::vector<unsigned short> values(size_t{kRows} * kColumns, 65535);
  ASSERT_FALSE(largest.setToneMapLut(values.data(), kRows, kColumns).isError);
  largest.setComment(std::string(4096, 'c'));
  ASSERT_FALSE(largest.save(dir.file("largest.xml")).isError);
  VestaLookFile read;
  ASSERT_FALSE(read.load(dir.file("largest.xml")).isError);
  int rows = 0, cols = 0;
  EXPECT_NE(read.getToneMapLut(rows, cols), nullptr);
  EXPECT_EQ(rows, kRows);
  EXPECT_EQ(cols, kColumns);

  const int64_t limit = VestaLookFile::kLargestFile;
  // The exact limit must load, one byte more must not, and 500 MiB lies far beyond.
  for (const int64_t size : {limit, limit + 1, int64_t{500} << 20}) {
    const std::string path = dir.file("look" + std::to_string(size) + ".xml");
    writeFile(path, "<kovcam version=\"1.0\"><Saturation>1.2</Saturation></kovcam>");
    // Growing the file appends zero bytes after the document. At the exact limit the look must
    // still load with its saturation of 1.2 despite this padding.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
    VestaLookFile file;
    const ErrorValue result = file.load(path);
    if (size == limit) {
      EXPECT_FALSE(result.isError) << result.message;
      EXPECT_EQ(file.getSaturation(), 1.2);
      continue;
    }
    EXPECT_EQ(result.message, "File \"" + path + "\" is too large: " + std::to_string(size) +
                                  " bytes, where a camera look file holds at most " + std::to_string(limit) + ".");
    // Saturation still has its default rather than the file's 1.2, so nothing was taken from the
    // refused file.
    EXPECT_EQ(file.getSaturation(), 1.0);
  }
}

// A document of more nodes or deeper nesting than a camera look is refused
// before it is parsed, by text and by file (with its name): the parser's
// tree would cost far more than the file. Up to the bounds, documents load.
TEST(VestaLookFile, DocumentsBeyondTheShapeOfALookAreRefused) {
  const std::string tooMany =
      "more than 256 elements, texts, comments and attributes, where a camera look holds about 25.";
  const std::string tooDeep = "elements nested deeper than 16 levels, where a camera look nests 4.";
  std::string attributes;
  // Each name is different because XML does not allow an element two attributes of the same name.
  for (int i = 0; i < 300; ++i) attributes += " a" + std::to_string(i) + "=''";
  // An empty reason marks a document that must load. The wrapper and 255 children make exactly 256
  // nodes, and the wrapper and 15 nested elements make exactly 16 levels; a sixteenth nested
  // element makes 17 and is refused. The mixed case reaches 302 nodes: 150 texts, 150 comments and
  // two elements.
  const struct {
    const char* what;
    std::string text;
    std::string reason;
  } cases[] = {
      {"empty elements", look(repeated("<a/>", 100000)), tooMany},
      {"comments", look(repeated("<!---->", 300)), tooMany},
      {"attributes", "<kovcam" + attributes + "/>", tooMany},
      {"texts between comments", look("<Saturation>" + repeated("1<!---->", 150) + "</Saturation>"), tooMany},
      {"nesting", look(repeated("<a>", 16) + repeated("</a>", 16)), tooDeep},
      {"as many nodes as a look may hold", look(repeated("<a/>", 255)), ""},
      {"as deep as a look may nest", look(repeated("<a>", 15) + repeated("</a>", 15)), ""},
  };
  TemporaryFolder dir;
  const std::string path = dir.file("look.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VestaLookFile file;
    writeFile(path, c.text);
    if (c.reason.empty()) {
      EXPECT_FALSE(file.parse(c.text).isError);
      EXPECT_FALSE(file.load(path).isError);
      continue;
    }
    EXPECT_EQ(file.parse(c.text).message, "Not a camera look: " + c.reason);
    // Both ways in give the same reason, but only load() has a path to name.
    EXPECT_EQ(file.load(path).message, "File \"" + path + "\" is not a camera look: " + c.reason);
  }
}

TEST(VestaLookFile, ScalingAndClamps) {
  VestaLookFile file;
  // The scaled form is 81.92 times the stored value, so 163.84 is stored as 2.
  file.setPrinterLightScaled(81.92, 163.84, 0);
  double r = 0, g = 0, b = 0;
  file.getPrinterLight(r, g, b);
  EXPECT_EQ(r, 1.0);
  EXPECT_EQ(g, 2.0);
  EXPECT_EQ(b, 0.0);
  file.getPrinterLightScaled(r, g, b);
  EXPECT_EQ(r, 81.92);
  EXPECT_EQ(g, 163.84);
  file.setPower(0, 2, 8);
  // The results match limiting to 0..4 first and taking the reciprocal afterwards: 2 gives 0.5,
  // and 8 becomes 4 and gives 0.25 instead of 0.125. Zero has no reciprocal and ends at the upper
  // limit, 4.
  file.clampInvertedPower(0, 4);
  file.getPower(r, g, b);
  EXPECT_EQ(r, 4.0);
  EXPECT_EQ(g, 0.5);
  EXPECT_EQ(b, 0.25);
  file.setSlope(-1, 0.5, 9);
  file.clampSlope(0, 2);
  file.getSlope(r, g, b);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(b, 2.0);
}

TEST(VestaLookFile, FindElementSearchesChildrenThenSubtreesAndPrintShowsTheDocument) {
  TiXmlDocument doc;
  doc.Parse("<r><a><x id=\"deep\"/></a><b><x id=\"second\"/></b><x id=\"direct\"/></r>");
  // A direct child wins even though a deeper match comes earlier in the document.
  EXPECT_STREQ(VestaLookFile::findElement(doc.RootElement(), "x")->Attribute("id"), "direct");
  EXPECT_STREQ(VestaLookFile::findElement(doc.RootElement()->FirstChildElement("b"), "x")->Attribute("id"),
               "second");
  TiXmlDocument nested;
  nested.Parse("<r><a><y><x id=\"deep\"/></y></a><b><x id=\"second\"/></b></r>");
  // Without a direct match the subtrees are searched one after another, each to its full depth.
  // The match in the first subtree is therefore found before the one in the second, which lies a
  // level higher.
  EXPECT_STREQ(VestaLookFile::findElement(nested.RootElement(), "x")->Attribute("id"), "deep");
  EXPECT_EQ(VestaLookFile::findElement(nested.RootElement(), "none"), nullptr);

  VestaLookFile file;
  // printXML() writes to standard output, so the capture has to start before the call.
  testing::internal::CaptureStdout();
  file.printXML();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("<kovcam version=\"1.0\" camera=\"vesta\">"), std::string::npos);
  // The printed form keeps an element and its text on one line, unlike toXml(), which puts the
  // saturation on a line of its own.
  EXPECT_NE(printed.find("<Saturation>1.000000</Saturation>"), std::string::npos);
}
