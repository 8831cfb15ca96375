#pragma once

#include <string>
#include <vector>

#include "gpunodes/ValueTableData.h"

namespace sefra {

// A cell-typed table with every cell in one row-major list. Instances for
// double and CellValue. Indexes are not checked: callers keep them in range.
template <class T>
class StdValueTableData : public ValueTableData<T> {
 public:
  StdValueTableData();
  ~StdValueTableData() override;

  std::string typeName() const override;
  std::string title() const override;
  std::string toText(const std::string& separator) const override;
  std::string toHtml() const override;

  // The empty text for a missing name.
  std::string columnName(int column) const override;
  std::string rowName(int row) const override;
  T value(int row, int column) const override;
  void setValue(int row, int column, T value) override;
  // A new size discards every cell; the same size keeps them.
  void setSize(int rows, int columns) override;
  void clearValues() override;
  void fill(T value) override;

  int getRowCount() const { return rowCount; }
  int getColumnCount() const { return columnCount; }

  std::vector<std::string> rowNames;
  std::vector<std::string> columnNames;
  std::string tableTitle;

 private:
  std::vector<T> values;
  int columnCount = 0;
  int rowCount = 0;
};

}  // namespace sefra
