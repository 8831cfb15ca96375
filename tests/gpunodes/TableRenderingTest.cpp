/*
 * Checks how value tables are written as separated text and as HTML. Small tables are filled by
 * hand and compared with exact strings, which fix the corner cell, the number format and the
 * treatment of missing names. Where the output has to be understood by other programs, it goes
 * through a temporary file to Python's csv and html.parser modules or to tidy, and their reading
 * is compared instead. Both table classes are covered, one with typed columns and one with a
 * single cell type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpunodes/StdValueTableData.h"
#include "gpunodes/VariantValueTableData.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using sefra::CellValue;
using sefra::StdValueTableData;
using sefra::VariantValueTableData;

namespace {

// Columns x (ints 1 and 3) and y (texts t and u), rows a and b.
VariantValueTableData smallTable() {
  VariantValueTableData table;
  // The size comes first because the indexed assignments below need the two columns to exist.
  table.setSize(2, 2, false);
  table.columnNames = {"x", "y"};
  table.rowNames = {"a", "b"};
  table.columns[0] = std::vector<int32_t>{1, 3};
  table.columns[1] = std::vector<std::string>{"t", "u"};
  return table;
}

// Python's reading of a text file: csv rows, or the th/td cell texts in order.
std::string pythonRead(const std::string& content, const std::string& script) {
  TestSupport::TemporaryFolder folder;
  TestSupport::writeFile(folder.file("table"), content);
  std::string output;
  // A non-fatal check is needed here, as gtest's ASSERT macros work only in functions returning
  // void; after a failed run the caller still gets whatever was printed.
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, folder.file("table")}, &output),
            0);
  return output;
}

// The newline='' setting leaves line ends to the csv module. Cells are joined with a bar, so an
// empty cell shows as two bars in a row.
const char* kCsvRows =
    "import csv, sys\n"
    "for row in csv.reader(open(sys.argv[1], newline='')):\n"
    "    print('|'.join(row))\n";

// Text is None outside a cell, which drops anything between cells. Tags inside a cell, such as
// font or b, neither end it nor appear in its text, and character references arrive decoded, so
// expected texts are written unescaped.
const char* kHtmlCells =
    "import sys\n"
    "from html.parser import HTMLParser\n"
    "class Cells(HTMLParser):\n"
    "    def __init__(self):\n"
    "        super().__init__(convert_charrefs=True)\n"
    "        self.depth, self.text = 0, None\n"
    "    def handle_starttag(self, tag, attrs):\n"
    "        if tag in ('td', 'th'): self.text = ''\n"
    "    def handle_endtag(self, tag):\n"
    "        if tag in ('td', 'th') and self.text is not None:\n"
    "            print(tag + ':' + self.text); self.text = None\n"
    "    def handle_data(self, data):\n"
    "        if self.text is not None: self.text += data\n"
    "Cells().feed(open(sys.argv[1]).read())\n";

}  // namespace

TEST(TableRendering, SeparatedText) {
  VariantValueTableData table = smallTable();
  EXPECT_EQ(table.toText(";"), ";x;y\na;1;t\nb;3;u\n");
  EXPECT_EQ(table.toText(""), "xy\na1t\nb3u\n");
  table.error.set("m");
  EXPECT_EQ(table.toText(";"), "Error: m\n;x;y\na;1;t\nb;3;u\n");

  VariantValueTableData noColumns;
  noColumns.setSize(2, 0, false);
  noColumns.rowNames = {"r0", "r1"};
  // Even without columns the separator after the row name stays, so the header is a lone comma.
  EXPECT_EQ(noColumns.toText(","), ",\nr0,\nr1,\n");

  StdValueTableData<double> numbers;
  numbers.setSize(1, 4);
  // Three names for four columns: the last header cell is empty, which leaves the trailing tab.
  // The missing row name likewise leaves the second line starting with a tab.
  numbers.columnNames = {"a", "b", "c"};
  numbers.setValue(0, 0, 2.5);
  numbers.setValue(0, 1, 1.0 / 3.0);
  numbers.setValue(0, 2, 1e6);
  numbers.setValue(0, 3, -0.1);
  EXPECT_EQ(numbers.toText("\t"), "\ta\tb\tc\t\n\t2.5\t0.333333\t1e+06\t-0.1\n");

  StdValueTableData<CellValue> mixed;
  mixed.setSize(1, 3);
  mixed.setValue(0, 0, CellValue(-4));
  mixed.setValue(0, 1, CellValue(0.5));
  mixed.setValue(0, 2, CellValue(std::string("w")));
  EXPECT_EQ(mixed.toText(","), ",,,\n,-4,0.5,w\n");
}

// Python's csv module reads the comma-separated form back cell by cell.
TEST(TableRendering, SeparatedTextReadByPythonCsv) {
  VariantValueTableData table = smallTable();
  // Growing with true keeps the filled cells. The new row c gets 0 in the integer column and an
  // empty text in the other, hence "c|0||" below.
  table.setSize(3, 3, true);
  table.columnNames.push_back("z");
  table.rowNames.push_back("c");
  // Numbers are written with six significant digits, so 100000 stays whole while 1234567 becomes
  // 1.23457e+06.
  table.columns[2] = std::vector<double>{0.25, 100000, 1234567};
  EXPECT_EQ(pythonRead(table.toText(","), kCsvRows), "|x|y|z\na|1|t|0.25\nb|3|u|100000\nc|0||1.23457e+06\n");
}

TEST(TableRendering, Html) {
  VariantValueTableData table;
  // An empty table gives no markup at all, and a title alone gives just its heading without the
  // html element.
  EXPECT_EQ(table.toHtml(), "");
  table.tableTitle = "Levels";
  EXPECT_EQ(table.toHtml(), "<h3>Levels</h3>");

  table = smallTable();
  // Colour names are matched exactly, so "green" is coloured and "Red" is not. There is one style
  // for two columns, and the second column is written without any.
  table.columnNames = {"green", "Red"};
  table.columnStyles = {{"", "</b>"}};
  EXPECT_EQ(table.toHtml(),
            "<html>\n"
            "<table border='0' width='100%'><tr><th></th><th><font color=\"#1EAA1E\">green</font></th><th>Red</th>"
            "</tr>\n"
            "<tr><td>a</td><td>1</b></td><td>t</td></tr>\n"
            "<tr><td>b</td><td>3</b></td><td>u</td></tr>\n"
            "</table>\n"
            "</html>\n");

  // The trailing blank keeps "red " from matching a colour name.
  table.columnNames = {"red ", "blue"};
  table.error.set("m");
  table.tableTitle = "T";
  const std::string html = table.toHtml();
  // Searching backwards from position 0 can match only at the start, so this tests the prefix:
  // error first, then title, then table.
  EXPECT_EQ(html.rfind("<h4><font color=\"#FFFF00\">Error: m</font></h4>\n<h3>T</h3><html>\n", 0), 0u) << html;
  EXPECT_NE(html.find("<th>red </th><th><font color=\"#2222D5\">blue</font></th>"), std::string::npos) << html;

  // A producer that named fewer columns than it filled gets empty header cells.
  table.columnNames = {"blue"};
  EXPECT_NE(table.toHtml().find("<font color=\"#2222D5\">blue</font></th><th></th></tr>"), std::string::npos);

  StdValueTableData<double> numbers;
  // A row without columns counts as empty and gives no markup.
  numbers.setSize(1, 0);
  EXPECT_EQ(numbers.toHtml(), "");
  numbers.setSize(1, 1);
  numbers.setValue(0, 0, 0.5);
  EXPECT_EQ(numbers.toHtml(), "<html>\n<table border='0'><tr><th></th><th></th></tr>\n<tr><td></td><td>0.5</td></tr>\n"
                              "</table>\n</html>\n");
}

// Text from producers (names, cells, titles, errors) is escaped, so a cell
// holding markup stays one cell: python's html.parser finds every cell with
// its text, and tidy reports no error.
TEST(TableRendering, HtmlReadByPythonAndTidy) {
  VariantValueTableData table = smallTable();
  table.setSize(2, 3, true);
  table.columnNames = {"red", "a<b", "q\"'&"};
  table.rowNames = {"r&1", "</tr>"};
  table.columns[1] = std::vector<std::string>{"</td>", "<script>x</script>"};
  table.columns[2] = std::vector<double>{1.5, -2};
  // Styles are markup by purpose and are written unescaped, unlike names and cells, so the parser
  // sees them as tags and the first cell reads just "1".
  table.columnStyles = {{"<b>", "</b>"}, {}, {"<i>", "</i>"}};
  table.tableTitle = "<title>";
  table.error.set("missing <frame>");
  const std::string html = table.toHtml();
  EXPECT_EQ(pythonRead(html, kHtmlCells),
            "th:\nth:red\nth:a<b\nth:q\"'&\n"
            "td:r&1\ntd:1\ntd:</td>\ntd:1.5\n"
            "td:</tr>\ntd:3\ntd:<script>x</script>\ntd:-2\n");

  StdValueTableData<CellValue> cells;
  cells.setSize(1, 1);
  cells.columnNames = {"<th>"};
  cells.setValue(0, 0, CellValue(std::string("1 < 2")));
  EXPECT_EQ(pythonRead(cells.toHtml(), kHtmlCells), "th:\nth:<th>\ntd:\ntd:1 < 2\n");

  for (const std::string& page : {html, cells.toHtml()}) {
    TestSupport::TemporaryFolder folder;
    TestSupport::writeFile(folder.file("table.html"), page);
    const int status = TestSupport::runProgram({"tidy", "-errors", "-q", "-f", folder.file("report"),
                                                folder.file("table.html")});
    // Tidy exits with 1 for warnings and 2 for errors, so warnings are tolerated.
    EXPECT_TRUE(status == 0 || status == 1) << status;
    EXPECT_EQ(TestSupport::readFile(folder.file("report")).find("Error:"), std::string::npos)
        << TestSupport::readFile(folder.file("report"));
  }
}
