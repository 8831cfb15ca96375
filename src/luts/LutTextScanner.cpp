#include "luts/LutTextScanner.h"

#include <charconv>

bool LutTextScanner::nextDouble(double& value) {
  skipSpace();
  const char* p = m_pos;
  bool negative = false;
  if (p < m_end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // from_chars would also take "inf" and "nan", which stream extraction refuses.
  if (p >= m_end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
  double parsed = 0.0;
  auto [next, ec] = std::from_chars(p, m_end, parsed, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return false;
  // Out of range: from_chars leaves the value alone; stream extraction gives the
  // largest finite value or zero, which keeps the reader going either way.
  if (ec == std::errc::result_out_of_range) parsed = 0.0;
  value = negative ? -parsed : parsed;
  m_pos = next;
  return true;
}

bool LutTextScanner::nextUnsigned32(uint32_t& value) {
  skipSpace();
  const char* p = m_pos;
  bool negative = false;
  if (p < m_end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p >= m_end || *p < '0' || *p > '9') return false;
  uint64_t result = 0;
  bool overflow = false;
  while (p < m_end && *p >= '0' && *p <= '9') {
    result = result * 10u + static_cast<uint64_t>(*p - '0');
    if (result > UINT32_MAX) {
      overflow = true;
      result = UINT32_MAX;
    }
    ++p;
  }
  // Like strtoul: too large a magnitude gives the largest value whatever the sign.
  value = overflow ? UINT32_MAX : static_cast<uint32_t>(negative ? 0u - result : result);
  m_pos = p;
  return true;
}

bool LutTextScanner::nextBoundedUnsigned(uint64_t maxValue, uint64_t& value) {
  skipSpace();
  const char* p = m_pos;
  if (p < m_end && *p == '+') ++p;
  if (p >= m_end || *p < '0' || *p > '9') return false;
  uint64_t result = 0;
  while (p < m_end && *p >= '0' && *p <= '9') {
    result = result * 10u + static_cast<uint64_t>(*p - '0');
    if (result > maxValue) return false;
    ++p;
  }
  value = result;
  m_pos = p;
  return true;
}

bool LutTextScanner::atNumber() {
  skipSpace();
  const char* p = m_pos;
  if (p < m_end && (*p == '+' || *p == '-')) ++p;
  if (p < m_end && *p == '.') ++p;
  return p < m_end && *p >= '0' && *p <= '9';
}

size_t LutTextScanner::countWords() {
  size_t words = 0;
  while (true) {
    skipSpace();
    if (atEnd()) return words;
    ++words;
    while (m_pos < m_end && !isSpace(*m_pos)) ++m_pos;
  }
}
