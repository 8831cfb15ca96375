/*
 * Stores a table's cells in one flat list and renders them as separated text or HTML. setSize must
 * come before cell access, as it alone gives the list its length and the column count used to find
 * a cell. Names are kept apart from the cells and may be fewer than the rows or columns. Both
 * renderings format cells through TableRendering, and only the HTML one escapes them.
 */
#include "gpunodes/StdValueTableData.h"

#include <algorithm>
#include <sstream>

#include "gpunodes/CellValue.h"
#include "gpunodes/TableRendering.h"

namespace sefra {

namespace {

// A negative index or one past the end gives an empty text, so a table with three columns and two
// names still renders.
template <class Names>
std::string nameAt(const Names& names, int index) {
  return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

}  // namespace

template <class T>
StdValueTableData<T>::StdValueTableData() = default;

template <class T>
StdValueTableData<T>::~StdValueTableData() = default;

template <class T>
std::string StdValueTableData<T>::typeName() const {
  return "StdValueTableData";
}

template <class T>
std::string StdValueTableData<T>::title() const {
  return tableTitle;
}

template <class T>
std::string StdValueTableData<T>::columnName(int column) const {
  return nameAt(columnNames, column);
}

template <class T>
std::string StdValueTableData<T>::rowName(int row) const {
  return nameAt(rowNames, row);
}

template <class T>
T StdValueTableData<T>::value(int row, int column) const {
  // Row 2, column 1 of a table with 3 columns is element 1 + 2 * 3 = 7. The casts come before the
  // multiplication so that it is done in size_t.
  return values[static_cast<size_t>(column) + static_cast<size_t>(row) * columnCount];
}

template <class T>
void StdValueTableData<T>::setValue(int row, int column, T value) {
  values[static_cast<size_t>(column) + static_cast<size_t>(row) * columnCount] = value;
}

template <class T>
void StdValueTableData<T>::setSize(int rows, int columns) {
  if (rows == rowCount && columns == columnCount) return;
  // Without the clear, resize would keep old elements: going from 2 x 3 to 3 x 2 leaves the length
  // at 6, and the old cells would reappear at other positions.
  values.clear();
  values.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns), T());
  rowCount = rows;
  columnCount = columns;
}

template <class T>
void StdValueTableData<T>::clearValues() {
  fill(T());
}

template <class T>
void StdValueTableData<T>::fill(T value) {
  // Covers exactly the cells present; a table without a size stays empty.
  std::fill(values.begin(), values.end(), value);
}

// Through the virtual operations, so a derived table's names and cells are
// the ones rendered.
template <class T>
std::string StdValueTableData<T>::toText(const std::string& separator) const {
  std::ostringstream out;
  // Leaves an empty field above the row names. With separator ";", columns A and B and a row r
  // holding 1 and 2, the lines are ";A;B" and "r;1;2".
  out << separator;
  for (int c = 0; c < columnCount; ++c) out << (c ? separator : "") << this->columnName(c);
  out << '\n';
  for (int r = 0; r < rowCount; ++r) {
    out << this->rowName(r) << separator;
    for (int c = 0; c < columnCount; ++c) out << (c ? separator : "") << TableRendering::cellText(this->value(r, c));
    out << '\n';
  }
  return out.str();
}

template <class T>
std::string StdValueTableData<T>::toHtml() const {
  // A table without rows or without columns gives no HTML at all, not even the frame, whereas
  // toText still writes its header line.
  if (rowCount * columnCount <= 0) return std::string();
  std::ostringstream out;
  TableRendering::writeHtmlHead(out, "<table border='0'>");
  for (int c = 0; c < columnCount; ++c) out << "<th>" << TableRendering::escapeHtml(this->columnName(c)) << "</th>";
  // Ends the header row that writeHtmlHead left open.
  out << "</tr>\n";
  for (int r = 0; r < rowCount; ++r) {
    out << "<tr><td>" << TableRendering::escapeHtml(this->rowName(r)) << "</td>";
    for (int c = 0; c < columnCount; ++c)
      out << "<td>" << TableRendering::escapeHtml(TableRendering::cellText(this->value(r, c))) << "</td>";
    out << "</tr>\n";
  }
  TableRendering::writeHtmlTail(out);
  return out.str();
}

template class StdValueTableData<double>;
template class StdValueTableData<CellValue>;

}  // namespace sefra
