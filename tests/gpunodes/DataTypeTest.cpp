/*
 * Checks how a data type, held as a kind and a value kind, turns into a display name, is read back
 * from one, and compares. One table feeds pairs of numbers through name() and the stream operator,
 * which must agree; a second feeds texts through the parsing constructor. In the listed cases the
 * value kind changes the text under kind 11 but not under kinds 0 and 3.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gpunodes/DataType.h"

using sefra::DataType;

TEST(DataType, NamesOfTheRegistry) {
  struct Case {
    int32_t kind;
    int32_t valueKind;
    std::string name;
  };
  const Case cases[] = {
      {0, 0, "Image"},
      {0, 5, "Image"},
      {1, 0, "Single precision floating point image"},
      {2, 0, "Double precision floating point image"},
      {3, 7, "Half precision floating point image"},
      {4, 0, "Texture"},
      {5, 0, "CUDA"},
      {6, 0, "CUDA Image"},
      {7, 0, "Half precision floating point CUDA image"},
      {8, 0, "unknown type"},
      {10, 0, "unknown type"},
      {11, 0, "Invald type"},
      {11, 1, "boolean"},
      {11, 5, "data table"},
      {11, 9, "named any"},
      {11, 10, "unknown type"},
      {11, 12, "unknown type"},
      {11, -1, "unknown type"},
      {12, 0, "invalid type"},
      {40, 0, "unknown type"},
      {-1, 0, "unknown type"},
  };
  for (const Case& c : cases) {
    const DataType type(c.kind, c.valueKind);
    EXPECT_EQ(type.name(), c.name) << c.kind << "/" << c.valueKind;
    std::ostringstream text;
    text << type;
    EXPECT_EQ(text.str(), c.name);
  }
}

TEST(DataType, ParsingNames) {
  struct Case {
    std::string name;
    int32_t kind;
    int32_t valueKind;
  };
  // The lookup is exact: another case, a trailing space or an empty text gives kind 12. So do the
  // texts that name() returns for pairs it cannot name, so 11/0 does not survive a trip through
  // its name.
  const Case cases[] = {
      {"Image", 0, 0},
      {"image", 12, 0},
      {"Texture", 4, 0},
      {"Half precision floating point CUDA image", 7, 0},
      {"boolean", 11, 1},
      {"vector of pair of doubles", 11, 4},
      {"large vector of U16", 11, 7},
      {"named any", 11, 9},
      {"Invald type", 12, 0},
      {"invalid type", 12, 0},
      {"unknown type", 12, 0},
      {"", 12, 0},
      {"Image ", 12, 0},
  };
  for (const Case& c : cases) {
    const DataType type(c.name);
    EXPECT_EQ(type.kind(), c.kind) << c.name;
    EXPECT_EQ(type.valueKind(), c.valueKind) << c.name;
  }
  // Stops short of 0 and 10, whose names parse to kind 12 instead of back to kind 11.
  for (int32_t value = 1; value <= 9; ++value) {
    const DataType type(DataType::Value, value);
    EXPECT_EQ(DataType(type.name()), type) << "names round-trip";
  }
}

TEST(DataType, EqualityNeedsBothNumbers) {
  // The name drops the second number for kind 3, so 3/0 and 3/7 print alike and still compare
  // unequal.
  EXPECT_EQ(DataType(3, 0).name(), DataType(3, 7).name());
  EXPECT_NE(DataType(3, 0), DataType(3, 7));
  EXPECT_EQ(DataType(DataType::Value, DataType::Double), DataType("double"));
  EXPECT_NE(DataType("double"), DataType("boolean"));
}
