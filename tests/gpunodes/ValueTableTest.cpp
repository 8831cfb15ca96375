/*
 * Checks two kinds of value table: one whose columns each hold ints, doubles or texts, and one
 * with a single cell type throughout. The tests start from a small known table, resize, convert,
 * copy or clear it, and compare the result as text made by the helpers kinds and cells. Much of
 * the attention goes to what a resize keeps and to tables without rows or columns.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gpunodes/StdValueTableData.h"
#include "gpunodes/VariantValueTableData.h"

using sefra::CellValue;
using sefra::StdValueTableData;
using sefra::VariantValueTableData;

namespace {

// Two rows of an int (1, 2), a double (0.5, 1.5) and a text ("p", "q") column.
VariantValueTableData kindedTable() {
  VariantValueTableData table;
  // The row count is kept apart from the columns: a 2 x 0 table still reports two rows. The
  // vectors put in below must therefore have exactly two entries each.
  table.setSize(2, 3, false);
  table.columns[0] = std::vector<int32_t>{1, 2};
  table.columns[1] = std::vector<double>{0.5, 1.5};
  table.columns[2] = std::vector<std::string>{"p", "q"};
  return table;
}

// The columns' kinds as a word: i, d or s per column.
std::string kinds(const VariantValueTableData& table) {
  std::string out;
  // Runs over the stored columns rather than getColumnCount(), because the two can differ: resized
  // to 0 x 3, the table reports three columns but stores none.
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const int column = static_cast<int>(c);
    out += table.isIntColumn(column) ? 'i' : table.isDoubleColumn(column) ? 'd' : 's';
  }
  return out;
}

// Every cell in row order; texts quoted.
std::string cells(const VariantValueTableData& table) {
  std::ostringstream out;
  for (int r = 0; r < table.getRowCount(); ++r)
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const CellValue cell = table.value(r, static_cast<int>(c));
      // Alternative 2 of a cell is text, after int (0) and double (1). The quotes make an empty
      // text visible and keep the text "1" apart from the number 1.
      if (cell.which() == 2)
        out << '"' << boost::get<std::string>(cell) << "\" ";
      else
        out << cell << ' ';
    }
  return out.str();
}

}  // namespace

TEST(VariantValueTable, SetSize) {
  struct Case {
    int rows, columns;
    bool keep;
    const char* kinds;
    int rowCount, columnCount;
    const char* cells;
  };
  // An unchanged size leaves the contents alone even without keep, as the first case shows. Any
  // other size without keep gives int columns of zeros. With keep, new rows are filled by column
  // kind, so growing to 4 x 3 adds 0 0 "" twice, and an added column is an int column.
  const Case cases[] = {
      {2, 3, false, "ids", 2, 3, "1 0.5 \"p\" 2 1.5 \"q\" "},
      {4, 3, true, "ids", 4, 3, "1 0.5 \"p\" 2 1.5 \"q\" 0 0 \"\" 0 0 \"\" "},
      {3, 3, false, "iii", 3, 3, "0 0 0 0 0 0 0 0 0 "},
      {2, 2, false, "ii", 2, 2, "0 0 0 0 "},
      {1, 2, true, "id", 1, 2, "1 0.5 "},
      {2, 4, true, "idsi", 2, 4, "1 0.5 \"p\" 0 2 1.5 \"q\" 0 "},
      {0, 3, true, "", 0, 3, ""},
      {2, 0, false, "", 2, 0, ""},
  };
  for (const Case& c : cases) {
    VariantValueTableData table = kindedTable();
    table.setSize(c.rows, c.columns, c.keep);
    EXPECT_EQ(kinds(table), c.kinds) << c.rows << "x" << c.columns << " keep " << c.keep;
    EXPECT_EQ(table.getRowCount(), c.rowCount);
    EXPECT_EQ(table.getColumnCount(), c.columnCount);
    EXPECT_EQ(cells(table), c.cells) << c.rows << "x" << c.columns << " keep " << c.keep;
  }
}

TEST(VariantValueTable, CellsNamesAndStyles) {
  VariantValueTableData table;
  EXPECT_EQ(table.getRowCount(), 0);
  EXPECT_EQ(table.columnName(0), "");
  EXPECT_EQ(table.rowName(0), "");
  EXPECT_EQ(table.typeName(), "ValueDataBase");
  EXPECT_EQ(table.title(), "");

  table = kindedTable();
  // Two styles for three columns: a column past the end of the list, such as 5, gets a pair of
  // empty strings.
  table.columnStyles = {{"<b>", "</b>"}, {"<i>", "</i>"}};
  EXPECT_EQ(table.columnStyle(1).first, "<i>");
  EXPECT_EQ(table.columnStyle(5), (std::pair<std::string, std::string>()));
  EXPECT_EQ(table.value(1, 0).which(), 0);
  EXPECT_EQ(table.value(1, 1).which(), 1);
  // The typed accessors give null for a column of another kind instead of converting it.
  EXPECT_EQ(table.intColumn(1), nullptr);
  EXPECT_EQ(table.stringColumn(0), nullptr);
  ASSERT_NE(table.doubleColumn(1), nullptr);

  // Column 1 holds doubles, so the text is dropped and the cell keeps its 0.5.
  table.setString(0, 1, "ignored");
  table.setString(0, 2, "r");
  EXPECT_EQ(cells(table), "1 0.5 \"r\" 2 1.5 \"q\" ");

  // Numbers are not formatted as text: cells of the int and double columns become empty, and only
  // the text column keeps its contents.
  table.convertToStringColumns();
  EXPECT_EQ(kinds(table), "sss");
  EXPECT_EQ(cells(table), "\"\" \"\" \"r\" \"\" \"\" \"q\" ");

  table.error.set("no frames");
  table.tableTitle = "Histogram";
  table.clear();
  EXPECT_FALSE(table.error.isError);
  EXPECT_EQ(table.error.message, "");
  EXPECT_EQ(table.getRowCount() + table.getColumnCount(), 0);
  EXPECT_TRUE(table.columns.empty() && table.columnStyles.empty() && table.tableTitle.empty());
  sefra::testVariantValueTable();
}

TEST(VariantValueTable, CopiesCarryTheError) {
  VariantValueTableData table = kindedTable();
  table.error.set(7, "partial");
  const VariantValueTableData copy(table);
  EXPECT_TRUE(copy.error.isError);
  EXPECT_EQ(copy.error.code, 7);
  EXPECT_EQ(copy.error.message, "partial");
  EXPECT_EQ(cells(copy), cells(table));
}

TEST(StdValueTable, SizeValuesAndFill) {
  StdValueTableData<double> table;
  EXPECT_EQ(table.typeName(), "StdValueTableData");
  EXPECT_EQ(StdValueTableData<CellValue>().typeName(), "StdValueTableData");
  EXPECT_EQ(table.columnName(0), "");
  table.setSize(2, 2);
  table.setValue(1, 0, 5.0);
  EXPECT_EQ(table.value(1, 0), 5.0);
  // Repeating the same size keeps the 5.0, whereas the change to 2 x 3 below resets every cell to
  // 0.
  table.setSize(2, 2);
  EXPECT_EQ(table.value(1, 0), 5.0);
  table.setSize(2, 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(table.value(r, c), 0.0);
  table.fill(2.0);
  EXPECT_EQ(table.value(1, 2), 2.0);
  table.clearValues();
  EXPECT_EQ(table.value(1, 2), 0.0);

  // With no rows there are no cells to fill or clear; both calls must cope with that, and the
  // column count stays 4.
  StdValueTableData<CellValue> empty;
  empty.setSize(0, 4);
  empty.fill(CellValue(std::string("x")));
  empty.clearValues();
  EXPECT_EQ(empty.getColumnCount(), 4);
  StdValueTableData<CellValue> cellsTable;
  cellsTable.setSize(1, 1);
  EXPECT_EQ(cellsTable.value(0, 0).which(), 0);
}
