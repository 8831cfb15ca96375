#include "luts/LutTextScanner.h"

#include <algorithm>
#include <charconv>

namespace {

// Whether the unsigned decimal number in [p, end), which from_chars found out
// of range, is too large (rather than too small) for a double: the sign of the
// decimal exponent of its leading digit tells, since such numbers lie beyond
// 10^300 or below 10^-300. Counted by hand as strtod would follow the locale.
bool overflows(const char* p, const char* end) {
  int64_t exponent = 0;
  bool point = false;
  bool leading = true;
  for (; p < end && ((*p >= '0' && *p <= '9') || *p == '.'); ++p) {
    if (*p == '.') {
      point = true;
    } else if (leading && *p == '0') {
      if (point) --exponent;
    } else {
      leading = false;
      if (!point) ++exponent;
    }
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int64_t written = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) written = std::min<int64_t>(written * 10 + (*p - '0'), 1 << 30);
    exponent += negative ? -written : written;
  }
  return exponent > 0;
}

// Past an optional '+' or '-' at p; negative tells which.
const char* pastLutNumberSign(const char* p, const char* end, bool& negative) {
  negative = p < end && *p == '-';
  return p < end && (*p == '+' || *p == '-') ? p + 1 : p;
}

}  // namespace

bool LutTextScanner::nextDouble(double& value) {
  skipSpace();
  bool negative = false;
  const char* p = pastLutNumberSign(m_pos, m_end, negative);
  // from_chars would also take "inf" and "nan", which stream extraction refuses.
  if (p >= m_end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
  double parsed = 0.0;
  auto [next, ec] = std::from_chars(p, m_end, parsed, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return false;
  // Out of range, from_chars leaves the value alone. Like stream extraction, a
  // number too large for a double is no number (reading it as 0 would pass a
  // wrong value on silently), while one too small is 0.
  if (ec == std::errc::result_out_of_range) {
    if (overflows(p, next)) return false;
    parsed = 0.0;
  }
  value = negative ? -parsed : parsed;
  m_pos = next;
  return true;
}

bool LutTextScanner::nextUnsigned32(uint32_t& value) {
  skipSpace();
  bool negative = false;
  const char* p = pastLutNumberSign(m_pos, m_end, negative);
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
