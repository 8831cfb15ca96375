#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace sefra {

// What travels on a node port: a category (kind) and, for plain values
// (kind Value), a sub-kind. Ports connect only when both numbers are equal.
class DataType {
 public:
  enum Kind : int32_t {
    Image = 0,
    FloatImage = 1,
    DoubleImage = 2,
    HalfImage = 3,
    Texture = 4,
    Cuda = 5,
    CudaImage = 6,
    HalfCudaImage = 7,
    OpenClMemory = 8,
    OpenClImage = 9,
    HalfOpenClImage = 10,
    Value = 11,
    Invalid = 12
  };
  enum ValueKind : int32_t {
    NoValue = 0,
    Boolean = 1,
    Double = 2,
    DoubleVector = 3,
    DoublePairVector = 4,
    DataTable = 5,
    LargeVectorU8 = 6,
    LargeVectorU16 = 7,
    Histogram = 8,
    NamedAny = 9
  };

  explicit DataType(int32_t kind, int32_t valueKind = NoValue);
  // A display name outside the registry gives the invalid type.
  explicit DataType(const std::string& displayName);
  DataType(const DataType&) = default;
  DataType& operator=(const DataType&) = default;
  virtual ~DataType();

  int32_t kind() const { return kindValue; }
  int32_t valueKind() const { return valueKindValue; }
  std::string name() const;

  bool operator==(const DataType& other) const {
    return kindValue == other.kindValue && valueKindValue == other.valueKindValue;
  }
  bool operator!=(const DataType& other) const { return !(*this == other); }

 private:
  int32_t kindValue;
  int32_t valueKindValue;
};

std::ostream& operator<<(std::ostream& out, const DataType& type);

}  // namespace sefra
