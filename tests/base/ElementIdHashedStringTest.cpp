/*
 * Checks the hash and the text form of a two-part identifier. The hash starts at 5381 and takes
 * each character of both parts as hash * 33 + character, without a separator, so differently split
 * parts can collide.
 */
#include "base/ElementIdHashedString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct HashCase {
  std::string first;
  std::string second;
  uint32_t hash;
};

TEST(ElementIdHashedString, HashesBothPartsJoinedWithSignedCharacters) {
  const HashCase cases[] = {
      {"", "", 5381u},
      {"a", "", 5381u * 33u + 97u},
      {"", "a", 5381u * 33u + 97u},
      {"\xE9", "", 5381u * 33u - 23u},
      {"ab", "c", (((5381u * 33u + 97u) * 33u) + 98u) * 33u + 99u},
      {"a", "bc", (((5381u * 33u + 97u) * 33u) + 98u) * 33u + 99u},
  };
  for (const HashCase& c : cases) {
    SCOPED_TRACE(c.first + ":" + c.second);
    EXPECT_EQ(ElementIdHashedString(c.first, c.second).hash(), c.hash);
  }
}

TEST(ElementIdHashedString, HashWrapsInThirtyTwoBits) {
  const std::string longText(64, 'z');
  uint64_t expected = 5381;
  // Masking after each step keeps the 64-bit value equal to 32-bit wraparound.
  for (char c : longText) expected = (expected * 33 + static_cast<unsigned char>(c)) & 0xFFFFFFFFu;
  EXPECT_EQ(ElementIdHashedString(longText, "").hash(), expected);
}

// Two empty strings would hash to 5381, so the 0 in the copy shows that the hash is copied and not
// recomputed.
TEST(ElementIdHashedString, DefaultHasHashZeroAndCopiesKeepTheStoredHash) {
  ElementIdHashedString none;
  EXPECT_EQ(none.hash(), 0u);
  ElementIdHashedString copyOfNone(none);
  EXPECT_EQ(copyOfNone.hash(), 0u);
  EXPECT_EQ(copyOfNone.toString(), "ElementID(:)");

  ElementIdHashedString node("Node", "Input");
  ElementIdHashedString copy(node);
  EXPECT_EQ(copy.hash(), node.hash());
  EXPECT_EQ(copy.first(), "Node");
  EXPECT_EQ(copy.second(), "Input");
}

TEST(ElementIdHashedString, TextFormTellsSplitPartsApart) {
  const ElementIdHashedString node("Node", "Input");
  const ElementId& asBase = node;
  EXPECT_EQ(asBase.toString(), "ElementID(Node:Input)");
  EXPECT_NE(ElementIdHashedString("ab", "c").toString(), ElementIdHashedString("a", "bc").toString());
}

}  // namespace
