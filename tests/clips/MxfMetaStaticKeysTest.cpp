// MXF metadata by pattern search: the static XML block found wherever it
// lies, its keys, the metadata version they select and the frame estimate.
#include <gtest/gtest.h>

#include "ClipFixture.h"
#include "QtMetaOwner.h"
#include "clips/mxfmeta/BytePattern.h"
#include "clips/mxfmeta/MxfUtil.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace MxfMetaStaticKeysTests {

using TestSupport::TemporaryFolder;

namespace {

// Writes the key, then a BER length in long form (0x83 says that three big-endian length bytes
// follow), then the content. The length is taken separately from the content so that a case can
// claim more bytes than it supplies. 1000 becomes 00 03 E8. It must stay below 2^24, since higher
// bits are dropped.
std::string staticBlock(const std::string& content, size_t length) {
  std::string block(MxfPatterns::staticXmlKey);
  block += '\x83';
  block += char(length >> 16);
  block += char(length >> 8);
  block += char(length);
  return block + content;
}

// This text is 84 bytes long, and the expected "Content size: 84" messages below repeat that
// number, so a change here has to be carried over to them.
const std::string kXml = R"(<Static><com.kova.camera.DynamicMetadataVersion value="3"/><Foo value="a"/></Static>)";

}  // namespace

// Writes one file per case, searches it with a new MxfUtil, and checks both the text returned and
// what the owner was told.
TEST(MxfMetaStatic, FindsTheXmlWhereverItLies) {
  struct Case {
    const char* what;
    std::string file;
    std::string text;
    const char* message;
  };
  const std::string exact = staticBlock(kXml, kXml.size());
  // The filler in front sets the offset that the message must report. The 64 bytes used by several
  // cases also keep the key away from offset 0, where the table expects the same answer as for no
  // key. When the claimed length runs past the end of the file, the offset and size are still
  // reported but the text comes back empty.
  const Case cases[] = {
      {"across the first window edge", std::string(120, 'p') + exact + std::string(500, 'q'), kXml,
       "Static metadata (XML) at offset: 120\nContent size: 84\n"},
      {"deep in the file", std::string(5000, 'p') + exact + std::string(3, 'q'), kXml,
       "Static metadata (XML) at offset: 5000\n"},
      // Without a terminator the text's last byte is still part of it.
      {"text filling its length", std::string(64, 'p') + exact, kXml, "Content size: 84\n"},
      {"ended by a zero byte", std::string(64, 'p') + staticBlock(kXml + std::string(300 - kXml.size(), '\0'), 300),
       kXml, "Content size: 300\n"},
      {"key at offset 0", exact + std::string(300, 'q'), "", "No static metadata found (XML).\n"},
      {"no key", std::string(3000, 'p'), "", "No static metadata found (XML).\n"},
      {"text cut by the end of the file", std::string(64, 'p') + staticBlock(kXml, 1000), "", "Content size: 1000\n"},
      {"length cut by the end of the file", std::string(64, 'p') + std::string(MxfPatterns::staticXmlKey) + "\x83", "",
       "Static metadata (XML) at offset: 64\n"},
  };
  TemporaryFolder folder{"lumora-mxfmeta"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.file("clip.mxf");
    TestSupport::writeFile(path, c.file);
    QtTests::QtMetaOwner owner;
    MxfUtil util(path, &owner);
    EXPECT_EQ(util.findStaticMetadata(), c.text);
    // Offset and content size arrive together in a single message at level 1, so a case may name
    // just the part it cares about and the check searches for it as a substring.
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].first, 1);
    EXPECT_NE(owner.messages[0].second.find(c.message), std::string::npos) << owner.messages[0].second;
  }
  QtTests::QtMetaOwner owner;
  // A file that cannot be opened gives the same empty results as one without metadata, and no
  // exception reaches the caller.
  MxfUtil missing(folder.file("missing.mxf"), &owner);
  EXPECT_EQ(missing.findStaticMetadata(), "");
  EXPECT_EQ(missing.estimateFrameCount(), 0u);
}

TEST(MxfMetaStatic, KeysAndTheMetadataVersion) {
  const std::string sup = "com.kova.camera.FocusAbsMin";
  const std::string sup62 = "com.kova.camera.LdsEncFocusMin";
  struct Case {
    const char* what;
    std::string xml;
    int32_t version;
    // Refers to sup or sup62 above, so those strings have to outlive the table.
    const std::string& firstLensKey;
    const char* message;
  };
  const auto withVersion = [](const std::string& value) {
    return "<S><com.kova.camera.DynamicMetadataVersion value=\"" + value + "\"/></S>";
  };
  // A missing version key means version 1, while a value that is present but unusable falls back
  // to 2. Leading blanks are accepted, and a number is read up to the first character that does
  // not belong to it, so "4b" counts as 4. Version 1 selects the first set of lens key names; the
  // other versions listed here select the second.
  const Case cases[] = {
      {"no version key", "<S><Foo value=\"1\"/></S>", 1, sup, "No metadata version key. Using version 1 \n"},
      {"version 1", withVersion("1"), 1, sup, "Metadata version 1\n"},
      {"version 3", withVersion(" 3"), 3, sup62, "Metadata version 3\n"},
      {"version 0", withVersion("0"), 2, sup62, "Metadata version 0 unknown.  Using version 2\n"},
      {"version -4", withVersion("-4"), 2, sup62, "Metadata version -4 unknown.  Using version 2\n"},
      {"trailing text", withVersion("4b"), 4, sup62, "Metadata version 4\n"},
      {"not a number", withVersion("x"), 2, sup62, "Metadata version type mismatch x. Using version 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QtTests::QtMetaOwner owner;
    // The XML is handed over directly, so the file named here has no part in the result.
    MxfUtil util("unused.mxf", &owner);
    EXPECT_EQ(util.readStaticKeys(c.xml), 1u);
    EXPECT_EQ(util.metadataVersion(), c.version);
    EXPECT_EQ(util.lensKeyNames()[0], c.firstLensKey);
    EXPECT_TRUE(owner.saw(c.message, 1)) << owner.all();
    EXPECT_TRUE(owner.saw("Number of static keys: 1\n", 1)) << owner.all();
  }

  // A later call adds keys; the first value of a key stays; a text that does
  // not parse changes nothing.
  QtTests::QtMetaOwner owner;
  MxfUtil util("unused.mxf", &owner);
  // One key is counted out of four elements: the second Foo loses to the first, Bar has no value,
  // and Baz is not a direct child of the root. The kept value has its surrounding blanks removed.
  EXPECT_EQ(util.readStaticKeys(R"(<S><Foo value=" a "/><Foo value="b"/><Bar/><Deep><Baz value="c"/></Deep></S>)"), 1u);
  EXPECT_EQ(util.staticKeys().at("Foo"), "a");
  EXPECT_EQ(util.metadataVersion(), 1);
  for (const std::string& broken : {std::string(), std::string("<S><Foo value=\"1\"></S>")}) {
    // The result is the total held so far and not the number added, so a refused text still
    // returns 1 for the earlier Foo.
    EXPECT_EQ(util.readStaticKeys(broken), 1u);
    EXPECT_EQ(util.metadataVersion(), 1);
  }
  EXPECT_EQ(owner.count("Could not parse the XML static meta data content.\n", 4), 2);
  // Foo from the first call plus the new version key make 2, and the version found now switches
  // the lens key names as well.
  EXPECT_EQ(util.readStaticKeys(withVersion("2")), 2u);
  EXPECT_EQ(util.lensKeyNames()[11], "com.kova.camera.ClmEncIrisMax");
  util.setLensKeyNames("SUP");
  EXPECT_EQ(util.lensKeyNames()[11], "com.kova.camera.IrisMotorMax");
  // The set name is matched by its exact case: "sup62" is not recognised and leaves the names
  // chosen by "SUP" in place.
  util.setLensKeyNames("sup62");
  EXPECT_EQ(util.lensKeyNames()[11], "com.kova.camera.IrisMotorMax");
}

TEST(MxfMetaStatic, KeysOfAGeneratedClip) {
  TemporaryFolder folder{"lumora-mxfmeta"};
  const std::string path = folder.file("clip.mxf");
  TestSupport::writeFile(
      path,
      ClipTests::makeClip(
          R"({"frames": 3, "channels": 0, "static_xml": "<Clip><com.kova.camera.DynamicMetadataVersion value=\"2\"/><com.kova.camera.Iso value=\" 800 \"/></Clip>"})"));
  QtTests::QtMetaOwner owner;
  MxfUtil util(path, &owner);
  // Runs both steps in their normal order, with the text found in the file fed to the key reader.
  // The JSON escapes turn into plain quotes in the clip's XML.
  EXPECT_EQ(util.readStaticKeys(util.findStaticMetadata()), 2u);
  EXPECT_EQ(util.staticKeys().at("com.kova.camera.Iso"), "800");
  EXPECT_EQ(util.metadataVersion(), 2);
}

// A clip's text nested deeper than a parser's stack can take is refused, not
// parsed; 256 levels still are.
TEST(MxfMetaStatic, DeeplyNestedTextIsRefused) {
  // Bar stands directly under the root and ahead of the nesting, so it would be picked up if a
  // refused text were read in part.
  const auto nested = [](size_t levels) {
    std::string xml;
    for (size_t i = 0; i < levels; ++i) xml += "<a>";
    xml += "<Foo value=\"1\"/>";
    for (size_t i = 0; i < levels; ++i) xml += "</a>";
    return "<S><Bar value=\"2\"/>" + xml + "</S>";
  };
  TemporaryFolder folder{"lumora-mxfmeta"};
  const std::string path = folder.file("clip.mxf");
  // About 2.1 million bytes, which still fits the three length bytes of staticBlock.
  const std::string deep = nested(300000);
  TestSupport::writeFile(path, std::string(64, 'p') + staticBlock(deep, deep.size()));
  QtTests::QtMetaOwner owner;
  MxfUtil util(path, &owner);
  EXPECT_EQ(util.readStaticKeys(util.findStaticMetadata()), 0u);
  EXPECT_TRUE(owner.saw("Could not parse the XML static meta data content.\n", 4)) << owner.all();
  MxfUtil shallow("unused.mxf", nullptr);
  // The root, 254 nested elements and the innermost Foo make exactly 256 levels. Foo lies too deep
  // to count as a key, which leaves Bar.
  EXPECT_EQ(shallow.readStaticKeys(nested(254)), 1u);
  EXPECT_EQ(shallow.staticKeys().at("Bar"), "2");
}

TEST(MxfMetaStatic, FrameCountEstimate) {
  struct Case {
    const char* what;
    std::vector<size_t> keys;  // offsets of frame-set keys
    uint32_t estimate;
  };
  // The first two keys lie 2050 bytes apart, and four whole steps of that size fit into the
  // 10000-byte file. With fewer than two keys there is no distance to measure and the estimate is
  // 0.
  const Case cases[] = {
      {"two keys", {1000, 3050}, 4},
      {"one key", {1000}, 0},
      {"none", {}, 0},
  };
  TemporaryFolder folder{"lumora-mxfmeta"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes(10000, 'p');
    // The key replaces as many bytes as it has, which keeps the file at 10000 bytes, the size the
    // expected estimate depends on.
    for (size_t at : c.keys) bytes.replace(at, MxfPatterns::frameSetKey.size(), MxfPatterns::frameSetKey);
    const std::string path = folder.file("clip.mxf");
    TestSupport::writeFile(path, bytes);
    MxfUtil util(path, nullptr);
    EXPECT_EQ(util.estimateFrameCount(), c.estimate);
  }
}

}  // namespace MxfMetaStaticKeysTests
