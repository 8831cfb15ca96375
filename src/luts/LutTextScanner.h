#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads numbers out of LUT text held in memory, the way formatted stream
// extraction does (leading white space skipped, optional sign, decimal digits,
// fraction and exponent), without the cost of a stream per value.
class LutTextScanner {
 public:
  explicit LutTextScanner(std::string_view text) : m_pos(text.data()), m_end(text.data() + text.size()) {}

  static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  void skipSpace() {
    while (m_pos < m_end && isSpace(*m_pos)) ++m_pos;
  }
  bool atEnd() const { return m_pos >= m_end; }
  const char* position() const { return m_pos; }

  // A decimal floating-point number after optional white space; one too large
  // for a double fails, one too small reads as 0. On failure the position
  // stays where the number was expected.
  bool nextDouble(double& value);
  // A decimal integer after optional white space, with optional sign, read as
  // a 32-bit strtoul does ("-1" gives 4294967295, larger magnitudes give
  // 4294967295). Fails on no digits.
  bool nextUnsigned32(uint32_t& value);
  // An unsigned decimal integer no larger than maxValue; a sign, a value out of
  // range or no digits fail.
  bool nextBoundedUnsigned(uint64_t maxValue, uint64_t& value);

  // True when a signed decimal number starts after the white space.
  bool atNumber();

  // Counts the white-space separated words up to the end of the text.
  size_t countWords();

 private:
  const char* m_pos;
  const char* m_end;
};
