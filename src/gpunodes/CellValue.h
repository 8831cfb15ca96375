#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/variant.hpp>

namespace sefra {

// One table cell: an int (index 0), a double (1) or a text (2).
using CellValue = boost::variant<int32_t, double, std::string>;
// One column of a column-typed table: all ints, all doubles or all texts.
using ColumnData = boost::variant<std::vector<int32_t>, std::vector<double>, std::vector<std::string>>;

}  // namespace sefra
