#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/ErrorValue.h"
#include "gpunodes/CellValue.h"
#include "gpunodes/ValueDataBase.h"

namespace sefra {

// A column-typed table: every column holds ints, doubles or texts, so kinds
// mix column by column. Producers fill the names, styles, title, error and
// column lists directly, one list of getRowCount() entries per column. Cell
// indexes are not checked: callers keep them in range.
class VariantValueTableData : public ValueDataBase {
 public:
  VariantValueTableData();
  VariantValueTableData(const VariantValueTableData&) = default;
  VariantValueTableData& operator=(const VariantValueTableData&) = default;
  ~VariantValueTableData() override;

  // Separated text: the error line when set, the header, one line per row.
  std::string toText(const std::string& separator) const override;
  // The error and title headings, then the table with header cells coloured
  // by the column names "red", "green" and "blue" and data cells wrapped in
  // the column's style. Names, title, error and texts are escaped.
  std::string toHtml() const override;

  // Same sizes change nothing. Without keepColumns every column becomes an
  // int column of zeros; with it columns keep their kind and first entries.
  // A zero dimension leaves no columns.
  void setSize(int rows, int columns, bool keepColumns);
  void clear();

  // The empty text (or two) for a missing entry.
  std::string columnName(int column) const;
  std::string rowName(int row) const;
  std::pair<std::string, std::string> columnStyle(int column) const;

  CellValue value(int row, int column) const;
  bool isIntColumn(int column) const;
  bool isDoubleColumn(int column) const;
  bool isStringColumn(int column) const;
  // The column's list, or null for a column of another kind.
  std::vector<int32_t>* intColumn(int column);
  std::vector<double>* doubleColumn(int column);
  std::vector<std::string>* stringColumn(int column);
  // Columns of numbers become columns of empty texts; their values are dropped.
  void convertToStringColumns();
  // Only into a text column; other columns stay as they are.
  void setString(int row, int column, const std::string& text);
  void setString(int row, int column, const char* text);

  int getRowCount() const { return rowCount; }
  int getColumnCount() const { return columnCount; }

  std::vector<std::string> columnNames;
  std::vector<std::string> rowNames;
  std::vector<std::pair<std::string, std::string>> columnStyles;
  ErrorValue error;
  std::string tableTitle;
  std::vector<ColumnData> columns;

 private:
  int columnCount = 0;
  int rowCount = 0;
};

// Exercises the text-cell path once; checks and reports nothing.
void testVariantValueTable();

}  // namespace sefra
