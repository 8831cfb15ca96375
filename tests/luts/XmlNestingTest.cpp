#include <gtest/gtest.h>
#include <tinyxml.h>

#include <boost/property_tree/detail/rapidxml.hpp>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/XmlNesting.h"
#include "luts/KLlut.h"
#include "luts/VestaLookFile.h"
#include "support/FileContents.h"
#include "support/NestingBombs.h"
#include "support/TemporaryFolder.h"
#include "support/TinyXmlTreeSize.h"

using namespace TestSupport;

namespace {

namespace rapidxml = boost::property_tree::detail::rapidxml;

// The deepest element of a parsed tree, walked without recursion.
template <typename Node, typename First, typename Next, typename IsElement>
int treeDepth(const Node* root, First first, Next next, IsElement isElement) {
  int deepest = 0;
  std::vector<std::pair<const Node*, int>> pending{{root, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    for (const Node* child = first(node); child != nullptr; child = next(child)) {
      if (!isElement(child)) continue;
      deepest = std::max(deepest, depth + 1);
      pending.push_back({child, depth + 1});
    }
  }
  return deepest;
}

int tinyXmlTreeDepth(const TiXmlDocument& doc) {
  return treeDepth<TiXmlNode>(
      &doc, [](const TiXmlNode* n) { return n->FirstChild(); }, [](const TiXmlNode* n) { return n->NextSibling(); },
      [](const TiXmlNode* n) { return n->ToElement() != nullptr; });
}

// What boost's property-tree reader parses with, and how.
bool rapidXmlTreeDepth(std::string text, int& depth) {
  rapidxml::xml_document<char> doc;
  try {
    doc.parse<rapidxml::parse_comment_nodes>(text.data());
  } catch (const rapidxml::parse_error&) {
    return false;
  }
  using Node = rapidxml::xml_node<char>;
  depth = treeDepth<Node>(
      &doc, [](const Node* n) { return n->first_node(); }, [](const Node* n) { return n->next_sibling(); },
      [](const Node* n) { return n->type() == rapidxml::node_element; });
  return true;
}

// Short documents of pieces that stress where each parser's tokens end. Nested
// ones open and close elements in balance between the stressing pieces, so
// that most of them parse.
std::vector<std::string> tokenSoup(int count, bool nested) {
  static const char* const pieces[] = {"<a>",
                                       "</a>",
                                       "<b x='1'>",
                                       "</b>",
                                       "<a/>",
                                       "<b",
                                       "<a",
                                       ">",
                                       "/>",
                                       "'",
                                       "\"",
                                       "=",
                                       " ",
                                       "\n",
                                       "\r\n",
                                       "\r",
                                       "x",
                                       "y='",
                                       "z=\"",
                                       "<!--",
                                       "-->",
                                       "<![CDATA[",
                                       "]]>",
                                       "<?xml",
                                       "?>",
                                       "<?xml version='1.0' encoding='UTF-8'?>",
                                       "<?xml version=\"1.0\" encoding=\"latin1\"?>",
                                       "<?XML encoding='&#85;TF8'?>",
                                       " encoding='",
                                       "standalone=",
                                       "<!DOCTYPE a [",
                                       "]>",
                                       "[",
                                       "]",
                                       "<?pi ",
                                       "&#x",
                                       "&#",
                                       "x;",
                                       "1;",
                                       "&amp;",
                                       "&lt;",
                                       "&",
                                       ";",
                                       "&#60;",
                                       "&#x3c;",
                                       "\xEF\xBB\xBF",
                                       "\xC3\xA9",
                                       "\xC3",
                                       "\xE2\x82",
                                       "\xF0",
                                       "\xFF",
                                       "<_",
                                       "<1",
                                       "< a",
                                       "<%",
                                       "<!x",
                                       "<a b='1' b='2'>",
                                       "</ a>",
                                       "</a >",
                                       "</ab>",
                                       "<A>",
                                       "</A>",
                                       "\t",
                                       "<",
                                       "</",
                                       "text",
                                       "<\xC3\xA9>",
                                       "</\xC3\xA9>"};
  static const char* const leaves[] = {"text",
                                       " ",
                                       "\n",
                                       "&amp;",
                                       "&#65;",
                                       "&#x42;",
                                       "<!-- ' <c> -->",
                                       "<![CDATA[ <d> ' ]]>",
                                       "<?p '<q>' ?>",
                                       "<!x '>",
                                       "<e/>",
                                       "<e q='>' r=\"/>\"/>",
                                       "<!DOCTYPE x [ <!ENTITY y '>'> ]>",
                                       "<?xml version='1.0' ?>",
                                       "&lt;",
                                       "\xC3\xA9"};
  static const char* const openers[] = {"<a>", "<b x='1'>", "<%'>", "<c\ty = \"2\" >"};
  static const char* const closers[] = {"</a>", "</>", "</x >", "</b>"};
  std::mt19937 random(nested ? 1214 : 20261214);
  auto pick = [&](const auto& list) {
    return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(random)];
  };
  std::uniform_int_distribution<int> length(1, 40);
  std::uniform_int_distribution<int> choice(0, 99);
  std::vector<std::string> documents;
  for (int i = 0; i < count; ++i) {
    std::string text;
    int open = 0;
    for (int n = length(random); n > 0; --n) {
      const int c = choice(random);
      if (!nested || c < 3) {
        text += pick(pieces);
      } else if (c < 40) {
        text += pick(openers);
        ++open;
      } else if (c < 65 && open > 0) {
        text += pick(closers);
        --open;
      } else {
        text += pick(leaves);
      }
    }
    for (; open > 0; --open) text += pick(closers);
    documents.push_back(std::move(text));
  }
  return documents;
}

TEST(XmlNesting, CountsElementsAsTheParsersSeeThem) {
  struct Case {
    const char* text;
    int tinyXml;
    int propertyTree;
  } cases[] = {
      {"", 0, 0},
      {"plain text", 0, 0},
      {"<?xml version=\"1.0\"?><!DOCTYPE a><a><b/><c><d>x</d></c></a>", 3, 3},
      {"<a><!-- <b><c><d> --></a>", 1, 1},
      {"<a><![CDATA[<b><c>]]></a>", 1, 1},
      {"<a x='>' y=\"/>\"><b></b><b></b></a>", 2, 2},
      {"<a><b", 2, 2},
      // Quotes in a tag that is no element do not hide the elements after it.
      {"<a><%'><b><c>", 3, 4},
      {"<a><!x '><b><c>", 3, 3},
      // A declaration reads its values as attributes, quoted '>' and all.
      {"<?xml version='>' ?><a><b>", 2, 2},
      // TinyXML takes a numeric reference up to the next ';' and a UTF-8
      // character as many bytes as its lead byte says, '<' or not.
      {"<a>&#x<b>x;<c>", 2, 1},
      {"<?xml version='1.0'?><a>\xE2<b><c>", 2, 3},
      // Only the element's own end tag closes it for TinyXML, any for rapidxml.
      {"<a></b><c>", 1, 1},
      {"<a><b></x><c>", 2, 2},
      // Text the parser would read beyond its end.
      {"<?xml version='1.0'?><a>\xF0\x9F", XmlNesting::kUnbounded, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XmlNesting::tinyXmlDepth(c.text), c.tinyXml) << c.text;
    EXPECT_EQ(XmlNesting::propertyTreeDepth(c.text), c.propertyTree) << c.text;
  }
}

// Every node and attribute the parser makes is counted, those of a document
// it then refuses too.
TEST(XmlNesting, CountsTheNodesAndAttributesTinyXmlMakes) {
  const struct {
    const char* text;
    int64_t nodes;
    int64_t attributes;
  } cases[] = {
      {"", 0, 0},
      {"<a/>", 1, 0},
      {"<?xml version='1.0'?><!-- c --><a x='1' y=\"2\">t<b/><![CDATA[d]]><!x></a><?p?>", 8, 2},
      {"<a>text <!-- c --> more</a>", 4, 0},
      {"<a><b x='1' x='2'>", 2, 2},
  };
  for (const auto& c : cases) {
    const XmlNesting::TinyXmlShape shape = XmlNesting::tinyXmlShape(c.text);
    EXPECT_EQ(shape.nodes, c.nodes) << c.text;
    EXPECT_EQ(shape.attributes, c.attributes) << c.text;
    // A walk bounded below the count stops just past the bound; one at the
    // count walks the whole document.
    const int64_t items = c.nodes + c.attributes;
    const XmlNesting::TinyXmlShape whole = XmlNesting::tinyXmlShape(c.text, items);
    EXPECT_EQ(whole.nodes + whole.attributes, items) << c.text;
    if (items > 0) {
      const XmlNesting::TinyXmlShape stopped = XmlNesting::tinyXmlShape(c.text, items - 1);
      EXPECT_EQ(stopped.nodes + stopped.attributes, items) << c.text;
    }
  }
  // A walk bounded far below a large document stops at its bound.
  std::string many = "<a>";
  for (int i = 0; i < 100000; ++i) many += "<b c='' d=''/>";
  const XmlNesting::TinyXmlShape stopped = XmlNesting::tinyXmlShape(many + "</a>", 10);
  EXPECT_EQ(stopped.nodes + stopped.attributes, 11);
}

// The measures agree with the real parsers on every document of a soup of
// tokens that end differently for each parser.
TEST(XmlNesting, AgreesWithTheParsers) {
  int comparedWithTinyXml = 0;
  int comparedWithRapidXml = 0;
  for (bool nested : {false, true}) {
    for (const std::string& text : tokenSoup(10000, nested)) {
      const XmlNesting::TinyXmlShape measured = XmlNesting::tinyXmlShape(text);
      // TinyXML itself would read past the end of such a text.
      if (measured.depth != XmlNesting::kUnbounded) {
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        ASSERT_EQ(measured.depth, tinyXmlTreeDepth(doc)) << text;
        // No construct hides a node or an attribute from the count.
        const auto [nodes, attributes] = TestSupport::tinyXmlTreeSize(doc);
        ASSERT_GE(measured.nodes, nodes) << text;
        ASSERT_GE(measured.attributes, attributes) << text;
        ++comparedWithTinyXml;
      }
      int parsed = 0;
      if (rapidXmlTreeDepth(text, parsed)) {
        ASSERT_EQ(XmlNesting::propertyTreeDepth(text), parsed) << text;
        ++comparedWithRapidXml;
      }
    }
  }
  EXPECT_GT(comparedWithTinyXml, 15000);
  EXPECT_GT(comparedWithRapidXml, 3000);
}

// A file reaches TinyXML with its line ends made LF: the file measure sees it so.
TEST(XmlNesting, FilesAreMeasuredAsTinyXmlLoadsThem) {
  TemporaryFolder dir;
  const std::string path = dir.file("soup.xml");
  int compared = 0;
  std::vector<std::string> soup = tokenSoup(3000, false);
  soup.push_back("<?xml version='1.0'?><a>\xE0\r\n<b><c>");
  for (const std::string& text : soup) {
    writeFile(path, text);
    const int measured = XmlNesting::tinyXmlFileDepth(path);
    if (measured == XmlNesting::kUnbounded) continue;
    TiXmlDocument doc;
    doc.LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING);
    ASSERT_EQ(measured, tinyXmlTreeDepth(doc)) << text;
    ++compared;
  }
  EXPECT_GT(compared, 2000);
  EXPECT_EQ(XmlNesting::tinyXmlFileDepth(dir.file("missing.xml")), 0);
}

// Documents nested far beyond the stack are refused by the readers with their
// own messages, whatever construct hides between the levels.
TEST(XmlNesting, DeepDocumentsAreRefusedByTheReaders) {
  TemporaryFolder dir;
  const std::string path = dir.file("deep.xml");
  for (const NestingBomb& bomb : nestingBombs(100000)) {
    SCOPED_TRACE(bomb.name);
    EXPECT_GT(XmlNesting::tinyXmlDepth(bomb.text), XmlNesting::kMaxDepth);
    EXPECT_GT(XmlNesting::propertyTreeDepth(bomb.text), XmlNesting::kMaxDepth);
    VestaLookFile look;
    const std::string tooDeep = "elements nested deeper than 16 levels, where a camera look nests 4.";
    EXPECT_EQ(look.parse(bomb.text).message, "Not a camera look: " + tooDeep);
    writeFile(path, bomb.text);
    EXPECT_EQ(look.load(path).message, "File \"" + path + "\" is not a camera look: " + tooDeep);
    // A table large enough that the file's size is within its limit.
    KLlut<unsigned short> lut(1, 4096);
    EXPECT_EQ(lut.readFile(path, 4, 0).message, "Could not load file \"" + path + "\".");
    EXPECT_TRUE(lut.readFile(path, 3, 0).isError);
  }
  std::string shallow = "<kovcam>";
  for (int level = 1; level < VestaLookFile::kMaxDepth; ++level) shallow += "<a>";
  VestaLookFile look;
  EXPECT_EQ(look.parse(shallow).message.find("nested"), std::string::npos);
  int channels = 0, depth = 0;
  EXPECT_FALSE(KLlut<unsigned short>::analyzeLutFile(channels, depth, path, false).isError);
}

}  // namespace
