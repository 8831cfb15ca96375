/*
 * Covers reading a lut from disk, from choosing a layout to reporting errors. The second argument
 * of readFile picks the layout: 0 is indexed text, 1 plain text, 2 binary, 3 a choice by name and
 * content, and 4 a lut element inside XML. The third is the cache mode and the fourth lets the
 * file set the lut's shape. Without that last flag, the channels and depth given to the
 * constructor tell the reader what to expect. Errors are compared as whole messages, so their
 * wording, including odd spacing, is part of what is tested.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "luts/KLlut.h"
#include "luts/LutFileLimits.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

using namespace TestSupport;

namespace {

// The error cases below are made by editing this text, so their search strings must occur in it
// exactly. The note between the two values shows that XML comments inside the data are skipped.
const char* kLook =
    "<!-- look -->\n<kovcam version=\"1.0\" camera=\"vesta\">\n"
    "  <ToneMapLut rows=\"2\" cols=\"1\">\n  5\n  <!-- a note -->\n  7\n  </ToneMapLut>\n</kovcam>\n";

}  // namespace

TEST(KLlutFile, FileType3ChoosesTheLayoutByNameAndContent) {
  TemporaryFolder dir;
  std::string bytes;
  // The same six numbers mean different things per layout: binary stores channel after channel,
  // text stores entry after entry.
  for (unsigned short value : {1, 2, 3, 4, 5, 6}) bytes.append(reinterpret_cast<const char*>(&value), 2);
  writeFile(dir.file("a.RAWLUT"), bytes);
  writeFile(dir.file("b.binlut"), bytes);
  writeFile(dir.file("a.rawlut.txt"), "0 1 2 3\n1 4 5 6\n");
  writeFile(dir.file("c.txt"), "0 1 2 3\n1 4 5 6\n");
  // The extension is matched without regard to case, and only at the end of the name.
  for (const char* name : {"a.RAWLUT", "b.binlut"}) {
    KLlut<unsigned short> lut(3, 2);
    ASSERT_FALSE(lut.readFile(dir.file(name), 3, 0).isError) << name;
    // Binary channel 0 holds 1 and 2, so channel 1 starts with 3; in the text files below it
    // starts with 2.
    EXPECT_EQ(lut.getValue(1, 0), 3) << name;
  }
  for (const char* name : {"a.rawlut.txt", "c.txt"}) {
    KLlut<unsigned short> lut(3, 2);
    ASSERT_FALSE(lut.readFile(dir.file(name), 3, 0).isError) << name;
    EXPECT_EQ(lut.getValue(1, 0), 2) << name;
    EXPECT_EQ(lut.getValue(2, 1), 6) << name;
  }
}

TEST(KLlutFile, LookFileToneMapAdjustsTheShape) {
  TemporaryFolder dir;
  writeFile(dir.file("look.xml"), kLook);
  // Neither the 3 channels nor the depth of 10 match the file; both are replaced.
  KLlut<unsigned short> lut(3, 10);
  ASSERT_FALSE(lut.readFile(dir.file("look.xml"), 3, 0, true).isError);
  EXPECT_EQ(lut.getNumChan(), 1u);
  EXPECT_EQ(lut.getDepth(), 2u);
  EXPECT_EQ(lut.getValue0(0), 5);
  EXPECT_EQ(lut.getValue0(1), 7);

  const std::string path = dir.file("bad.xml");
  struct Case {
    std::string from, to, message;
  } cases[] = {
      {"rows=\"2\" ", "",
       "Could not read attribute rows of ToneMapLut element in Look XML file \"" + path + "\" : attribute is missing."},
      {"rows=\"2\"", "rows=\"two\"",
       "Could not read attribute rows of ToneMapLut element in Look XML file \"" + path +
           "\" : value is not an integer."},
      {"cols=\"1\"", "",
       "Could not read attribute cols of ToneMapLut element in Look XML file \"" + path + "\" : attribute is missing."},
      {"<!-- a note -->", "<b/>", "KLlut<T>::readFileFromDisk: Could not parse look data"},
      {"ToneMapLut", "ToneMap", " Could not find ToneMapLut element in Look XML fil \"" + path + "\"."},
      {"rows=\"2\"", "rows=\"2000000000\"",
       "reading lut file '" + path + "' failed: \n  - invalid lut file (depth=2000000000 numChan=1)"},
  };
  for (const Case& c : cases) {
    std::string text = kLook;
    text.replace(text.find(c.from), c.from.size(), c.to);
    // The first replacement renamed only the opening tag. The closing tag must follow, or the text
    // would be malformed XML instead of a look file lacking the element.
    if (c.from == "ToneMapLut") text.replace(text.rfind("ToneMapLut"), 10, "ToneMap");
    writeFile(path, text);
    KLlut<unsigned short> bad(1, 2);
    EXPECT_EQ(bad.readFile(path, 3, 0, true).message, c.message);
  }
}

TEST(KLlutFile, XmlLutElementThreeLevelsDown) {
  TemporaryFolder dir;
  LogCapture log;
  // The lut element must sit three levels below the root, as in a, b, c, lut; here it is only one
  // level down.
  writeFile(dir.file("shallow.xml"), "<a><lut>0 1\n1 2\n</lut></a>");
  KLlut<unsigned short> lut(1, 2);
  EXPECT_EQ(lut.readFile(dir.file("shallow.xml"), 4, 0).message,
            "Could not find lut in file \"" + dir.file("shallow.xml") + "\".");
  EXPECT_TRUE(log.contains("Could not find lut element in XML file"));

  writeFile(dir.file("empty.xml"), "<a><b><c><lut/></c></b></a>");
  EXPECT_TRUE(lut.readFile(dir.file("empty.xml"), 4, 0).isError);

  // CDATA keeps its line feeds, so the reader sees two entries.
  writeFile(dir.file("cdata.xml"), "<a><b><c><lut><![CDATA[0 10\n1 11\n]]></lut></c></b></a>");
  ASSERT_FALSE(lut.readFile(dir.file("cdata.xml"), 4, 0, true).isError);
  EXPECT_EQ(lut.getDepth(), 2u);
  EXPECT_EQ(lut.getValue0(1), 11);

  // Ordinary character data is condensed into one line by the XML reader.
  writeFile(dir.file("plain.xml"), "<a><b><c><lut>0 10\n1 11\n</lut></c></b></a>");
  KLlut<unsigned short> oneLine(1, 2);
  ASSERT_FALSE(oneLine.readFile(dir.file("plain.xml"), 4, 0).isError);
  // The condensed text is "0 10 1 11": one line for index 0 with value 10, and the words after it
  // are ignored. The depth therefore drops from 2 to 1.
  EXPECT_EQ(oneLine.getDepth(), 1u);
  EXPECT_EQ(oneLine.getValue0(0), 10);
  // Auto-adjust counts line feeds, and the condensed text has none. Depth is therefore 0, and the
  // channels are zero words less one for the index, which gives -1.
  EXPECT_EQ(oneLine.readFile(dir.file("plain.xml"), 3, 0, true).message,
            "reading lut file '" + dir.file("plain.xml") + "' failed: \n  - invalid lut file (depth=0 numChan=-1)");
}

TEST(KLlutFile, FailuresBeforeTheDataKeepTheLut) {
  TemporaryFolder dir;
  writeFile(dir.file("empty.txt"), "");
  writeFile(dir.file("comments.txt"), "# a\n# b\n");
  writeFile(dir.file("lut.rawlut"), "abcd");
  // A wide first line over many blank lines would ask for 100001 x 1000 values.
  std::string wide;
  // Each "0 " is one word, and in plain text a word is a channel, hence numChan=1000. The blank
  // lines count towards the depth.
  for (int word = 0; word < 1000; ++word) wide += "0 ";
  writeFile(dir.file("blank.txt"), wide + "\n" + std::string(100000, '\n'));
  const std::string prefix = "reading lut file '";
  struct Case {
    std::string name;
    int type;
    bool adjust;
    std::string message;
  } cases[] = {
      {"empty.txt", 0, false, prefix + dir.file("empty.txt") + "' failed: \n  - file is empty"},
      {"lut.rawlut", 2, true,
       prefix + dir.file("lut.rawlut") + "' failed: \n  - auto-adjusting not supported for binary luts"},
      {"comments.txt", 0, true,
       prefix + dir.file("comments.txt") + "' failed: \n  - invalid lut file (depth=0 numChan=-1)"},
      {"comments.txt", 1, true,
       prefix + dir.file("comments.txt") + "' failed: \n  - invalid lut file (depth=0 numChan=0)"},
      {"blank.txt", 1, true,
       prefix + dir.file("blank.txt") + "' failed: \n  - invalid lut file (depth=100001 numChan=1000)"},
      {"missing.txt", 0, false, "Could not open file \"" + dir.file("missing.txt") + "\"."},
      {"empty.txt", 5, false, "KLlut<T>::readFileFromDisk: internal error: invalid lut file type 5"},
      {"empty.txt", 7, false, "KLlut<T>::readFileFromDisk: internal error: invalid lut file type 7"},
  };
  for (const Case& c : cases) {
    // A fresh lut per case, marked with one value, shows that these failures happen before the lut
    // is reshaped or cleared.
    KLlut<float> lut(3, 2);
    lut.setValue(1, 1, 0.5f);
    EXPECT_EQ(lut.readFile(dir.file(c.name), c.type, 0, c.adjust).message, c.message);
    EXPECT_EQ(lut.getDepth(), 2u);
    EXPECT_EQ(lut.getValue(1, 1), 0.5f);
  }
}

TEST(KLlutFile, AutoAdjustTakesTheShapeOfTheText) {
  TemporaryFolder dir;
  // A last line without its line feed is not counted.
  for (const char* text : {"# c\n0 1 2 3\n1 4 5 6\n", "# c\n0 1 2 3\n1 4 5 6"}) {
    writeFile(dir.file("t.txt"), text);
    KLlut<unsigned int> lut(1, 1);
    ASSERT_FALSE(lut.readFile(dir.file("t.txt"), 0, 0, true).isError);
    EXPECT_EQ(lut.getNumChan(), 3u);
    EXPECT_EQ(lut.getValue(2, 0), 3u);
    // With the final line feed both lines count; without it only the first does.
    EXPECT_EQ(lut.getDepth(), text[std::string(text).size() - 1] == '\n' ? 2u : 1u);
  }
  int channels = 0, depth = 0;
  KLlut<float>::analyzeLutData(channels, depth, std::string("0 1 2 3 # remark\n"), true);
  // Words are counted up to the line's end, remark included: six words less the index make 5.
  EXPECT_EQ(channels, 5);
  EXPECT_EQ(depth, 1);
  // 12 is the length of the text in bytes. The last argument says there is no index column, so all
  // three words are channels.
  KLlut<float>::analyzeLutData(channels, depth, "1 2 3\n4 5 6\n", 12, false);
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(depth, 2);

  writeFile(dir.file("x.xml"), "<a><b><c><lut><![CDATA[0 1 2\n1 3 4\n2 5 6\n]]></lut></c></b></a>");
  // The lut element is found inside the XML first, and only its text is measured.
  ASSERT_FALSE(KLlut<float>::analyzeLutFile(channels, depth, dir.file("x.xml"), true).isError);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(depth, 3);
  EXPECT_EQ(
      KLlut<float>::analyzeLutFile(channels, depth, dir.file("none"), true).message,
      "failed to analyze lut file '" + dir.file("none") + "'\n  - failed to open lut file '" + dir.file("none") + "'");
}

// A file larger than the LUT's table can be in its layout is refused before
// it is read, whatever the layout; the sizes are sparse files, never written.
TEST(KLlutFile, FilesLargerThanTheirTableAreRefusedUnread) {
  TemporaryFolder dir;
  const int64_t text = LutFileLimits::largest1dTextFile(1024);
  // With auto-adjust the lut's own depth says nothing about the file, so the bound comes from the
  // greatest depth allowed.
  const int64_t adjusted = LutFileLimits::largest1dTextFile(LutFileLimits::kLargest1dDepth);
  struct Case {
    std::string name;
    int type;
    bool adjust;
    int64_t size;
    int64_t largest;
  } cases[] = {
      {"table.txt", 0, false, text + 1, text},
      {"table.xml", 4, false, text + 1, text},
      {"values.txt", 1, true, adjusted + 1, adjusted},
      {"table.binlut", 3, false, 3 * 1024 * 2 + 1, 3 * 1024 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    // resize_file needs an existing file; growing it then sets the size without writing the bytes.
    writeFile(path, "");
    std::filesystem::resize_file(path, static_cast<uintmax_t>(c.size));
    KLlut<unsigned short> lut(3, 1024);
    // Each size is one byte over its bound. The binary table, for example, may hold 3 * 1024 * 2 =
    // 6144 bytes and is given 6145.
    EXPECT_EQ(lut.readFile(path, c.type, 0, c.adjust).message,
              "reading lut file '" + path + "' failed: \n  - file is too large (" + std::to_string(c.size) +
                  " bytes), where such a lut holds at most " + std::to_string(c.largest) + " bytes");
    EXPECT_EQ(lut.getDepth(), 1024u);
  }
  // The binary table whole is read.
  writeFile(dir.file("whole.binlut"), std::string(3 * 4 * 2, '\1'));
  KLlut<unsigned short> lut(3, 4);
  EXPECT_FALSE(lut.readFile(dir.file("whole.binlut"), 3, 0).isError);
  EXPECT_EQ(lut.getValue(2, 3), 0x0101);
}

TEST(KLlutFile, ReaderFailuresAreLoggedAndPrefixed) {
  TemporaryFolder dir;
  LogCapture log;
  writeFile(dir.file("bad.txt"), "5 1 2 3\n");
  KLlut<unsigned short> lut(3, 5);
  // Depth 5 allows indexes 0 to 4. The caller gets the reader's message behind a prefix naming the
  // file, while the log has its own wording.
  EXPECT_EQ(lut.readFile(dir.file("bad.txt"), 0, 0).message,
            "reading lut file '" + dir.file("bad.txt") + "' failed: \n  - Index 5 out of range.");
  EXPECT_TRUE(log.contains("Error reading \"" + dir.file("bad.txt") + "\" : Index 5 out of range.."));
}

TEST(KLlutFile, CacheModes) {
  TemporaryFolder dir;
  LogCapture log;
  writeFile(dir.file("c.txt"), "0 1 2 3\n");
  KLlut<double> lut(3, 1);
  // Modes 0 and 1 are the valid ones; any data type gets this error for 2.
  EXPECT_EQ(lut.readFile(dir.file("c.txt"), 3, 2).message, "KLlut<T>::readFile: system error.");
  EXPECT_TRUE(log.contains("KLlut<T>::readFile: internal error. Invalid cache mode 2."));
  // While caching is off for the type, mode 1 quietly reads from disk. Once it is on, the same
  // call is refused for double.
  ASSERT_FALSE(lut.readFile(dir.file("c.txt"), 3, 1).isError);
  EXPECT_EQ(lut.getValue(2, 0), 3.0);
  EXPECT_TRUE(log.contains("from disk since cache is disabled."));
  KLlut<double>::setCacheEnabled(true);
  EXPECT_EQ(lut.readFile(dir.file("c.txt"), 3, 1).message, "KLlut<T>::readFile: unsupported data type for the Lut.");
  // The switch is static, so it is reset here; the check above is an EXPECT so that this line runs
  // even when it fails.
  KLlut<double>::setCacheEnabled(false);
}
