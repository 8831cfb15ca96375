/*
 * Holds a table as one variant list per column and renders it as separated text or HTML. setSize
 * sets the row and column counts and brings the lists to one length; the renderers loop over those
 * counts, not over the lists' own sizes, so a producer calls setSize before it fills columns
 * directly. Names and styles are separate lists and may be shorter than the table.
 */
#include "gpunodes/VariantValueTableData.h"

#include <sstream>

#include "base/StringFunctions.h"
#include "gpunodes/TableRendering.h"

namespace sefra {

namespace {

// With two names in the list, index 2 or -1 gives an empty entry, so a third column still renders,
// with an empty header.
template <class List>
typename List::value_type entryAt(const List& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : typename List::value_type();
}

struct ResizeColumn : boost::static_visitor<void> {
  explicit ResizeColumn(int rows) : rows(static_cast<size_t>(rows)) {}
  template <class List>
  void operator()(List& list) const {
    list.resize(rows);
  }
  size_t rows;
};

struct CellAt : boost::static_visitor<CellValue> {
  explicit CellAt(int row) : row(static_cast<size_t>(row)) {}
  template <class List>
  CellValue operator()(const List& list) const {
    return CellValue(list[row]);
  }
  size_t row;
};

// The header colour a column's name asks for, as opening and closing text.
std::pair<std::string, std::string> headerColour(const std::string& name) {
  if (name == "red") return {"<font color=\"#C80014\">", "</font>"};
  if (name == "green") return {"<font color=\"#1EAA1E\">", "</font>"};
  if (name == "blue") return {"<font color=\"#2222D5\">", "</font>"};
  return {};
}

}  // namespace

VariantValueTableData::VariantValueTableData() = default;

VariantValueTableData::~VariantValueTableData() = default;

void VariantValueTableData::setSize(int rows, int newColumns, bool keepColumns) {
  if (rows == rowCount && newColumns == columnCount) return;
  // Dropping the lists first makes the resize below build new ones, which start as the variant's
  // first kind, the int list.
  if (!keepColumns) columns.clear();
  rowCount = rows;
  columnCount = newColumns;
  // The counts are kept although the lists go: after setSize(0, 3, true) getColumnCount() is 3 and
  // columns is empty. Growing to five rows later gives three int columns, whatever kinds they had
  // before.
  if (rows <= 0 || newColumns <= 0) {
    columns.clear();
    return;
  }
  columns.resize(static_cast<size_t>(newColumns));
  for (ColumnData& column : columns) boost::apply_visitor(ResizeColumn(rows), column);
}

void VariantValueTableData::clear() {
  columnNames.clear();
  rowNames.clear();
  columnStyles.clear();
  columns.clear();
  tableTitle.clear();
  rowCount = 0;
  columnCount = 0;
  error = ErrorValue();
}

std::string VariantValueTableData::columnName(int column) const { return entryAt(columnNames, column); }

std::string VariantValueTableData::rowName(int row) const { return entryAt(rowNames, row); }

std::pair<std::string, std::string> VariantValueTableData::columnStyle(int column) const {
  return entryAt(columnStyles, column);
}

CellValue VariantValueTableData::value(int row, int column) const {
  return boost::apply_visitor(CellAt(row), columns[static_cast<size_t>(column)]);
}

// The numbers here and in the next two tests are positions in the ColumnData variant, so
// reordering its kinds means changing them too.
bool VariantValueTableData::isIntColumn(int column) const { return columns[static_cast<size_t>(column)].which() == 0; }

bool VariantValueTableData::isDoubleColumn(int column) const {
  return columns[static_cast<size_t>(column)].which() == 1;
}

bool VariantValueTableData::isStringColumn(int column) const {
  return columns[static_cast<size_t>(column)].which() == 2;
}

// The pointer form of boost::get gives null on another kind instead of throwing. The list belongs
// to the table, so fetch it again after setSize, clear or convertToStringColumns.
std::vector<int32_t>* VariantValueTableData::intColumn(int column) {
  return boost::get<std::vector<int32_t>>(&columns[static_cast<size_t>(column)]);
}

std::vector<double>* VariantValueTableData::doubleColumn(int column) {
  return boost::get<std::vector<double>>(&columns[static_cast<size_t>(column)]);
}

std::vector<std::string>* VariantValueTableData::stringColumn(int column) {
  return boost::get<std::vector<std::string>>(&columns[static_cast<size_t>(column)]);
}

void VariantValueTableData::convertToStringColumns() {
  // The second bound matters for a table of zero rows, whose column count may be above zero while
  // there are no lists. Text columns keep their contents.
  for (int c = 0; c < columnCount && c < static_cast<int>(columns.size()); ++c)
    if (!isStringColumn(c)) columns[static_cast<size_t>(c)] = std::vector<std::string>(static_cast<size_t>(rowCount));
}

void VariantValueTableData::setString(int row, int column, const std::string& text) {
  if (std::vector<std::string>* list = stringColumn(column)) (*list)[static_cast<size_t>(row)] = text;
}

void VariantValueTableData::setString(int row, int column, const char* text) {
  setString(row, column, std::string(text));
}

std::string VariantValueTableData::toText(const std::string& separator) const {
  std::ostringstream out;
  if (error.isError) out << "Error: " << error.message << '\n';
  // The leading separator stands over the row names: with ";" and columns a and b the header is
  // ";a;b", and a row r holding x and y is "r;x;y".
  out << separator;
  for (int c = 0; c < columnCount; ++c) out << (c ? separator : "") << columnName(c);
  out << '\n';
  for (int r = 0; r < rowCount; ++r) {
    out << rowName(r) << separator;
    for (int c = 0; c < columnCount; ++c) out << (c ? separator : "") << TableRendering::cellText(value(r, c));
    out << '\n';
  }
  return out.str();
}

std::string VariantValueTableData::toHtml() const {
  std::ostringstream out;
  if (error.isError)
    out << "<h4><font color=\"#FFFF00\">Error: " << TableRendering::escapeHtml(error.message) << "</font></h4>\n";
  if (!tableTitle.empty()) out << "<h3>" << TableRendering::escapeHtml(tableTitle) << "</h3>";
  // An empty table still shows its error and title headings.
  if (rowCount * columnCount <= 0) return out.str();
  std::vector<std::pair<std::string, std::string>> cellStyles;
  TableRendering::writeHtmlHead(out, "<table border='0' width='100%'>");
  for (int c = 0; c < columnCount; ++c) {
    const std::string name = columnName(c);
    const auto colour = headerColour(name);
    out << "<th>" << colour.first << TableRendering::escapeHtml(name) << colour.second << "</th>";
    // Styles are looked up once per column here and reused for every row below.
    cellStyles.push_back(columnStyle(c));
  }
  out << "</tr>\n";
  for (int r = 0; r < rowCount; ++r) {
    out << "<tr><td>" << TableRendering::escapeHtml(rowName(r)) << "</td>";
    for (int c = 0; c < columnCount; ++c) {
      const auto& style = cellStyles[static_cast<size_t>(c)];
      // The style's two halves go out unescaped because they are markup; only the cell text
      // between them is escaped.
      out << "<td>" << style.first << TableRendering::escapeHtml(TableRendering::cellText(value(r, c)))
          << style.second << "</td>";
    }
    out << "</tr>\n";
  }
  TableRendering::writeHtmlTail(out);
  return out.str();
}

void testVariantValueTable() {
  VariantValueTableData table;
  table.setSize(1, 1, false);
  // The new column holds ints, for which stringColumn gives null, so it has to be converted before
  // the dereference below.
  table.convertToStringColumns();
  std::vector<std::string>& cells = *table.stringColumn(0);
  cells[0] = "test";
  cells[0] = formatString("test %d", 3);
  cells[0] = "test";
  table.setString(0, 0, "test");
}

}  // namespace sefra
