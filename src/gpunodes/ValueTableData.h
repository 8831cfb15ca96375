#pragma once

#include <string>

#include "gpunodes/ValueDataBase.h"

namespace sefra {

// A cell-typed table over cells of type T with named rows and columns.
template <class T>
class ValueTableData : public ValueDataBase {
 public:
  ~ValueTableData() override = default;
  virtual std::string columnName(int column) const = 0;
  virtual std::string rowName(int row) const = 0;
  virtual T value(int row, int column) const = 0;
  virtual void setValue(int row, int column, T value) = 0;
  virtual void setSize(int rows, int columns) = 0;
  virtual void clearValues() = 0;
  virtual void fill(T value) = 0;
};

}  // namespace sefra
