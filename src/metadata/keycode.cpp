/*
 * Holds a film edge code as stock letters, numeric stock codes, a six-digit prefix, a four-digit
 * count and a perforation offset, and converts it to and from text and absolute perforations.
 * setCodes and parse end in normalize, which carries excess offset into the count and excess count
 * into the prefix. Distances and frame text are worked out on one perforation number covering the
 * last two prefix digits, the count and the offset, while the first four prefix digits tell rolls
 * apart.
 */
#include "metadata/keycode.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "base/ErrorValue.h"
#include "base/FloatToInt.h"
#include "base/StringFunctions.h"
#include "metadata/DecimalText.h"

namespace {

using StockKey = std::pair<int, int>;
using StockText = std::pair<const char*, const char*>;

// Known film stocks by manufacturer digit and film type code. Every edge
// code reads the same table, so one read-only copy serves all of them.
const std::map<StockKey, StockText>& filmStocks() {
  // Keyed by the numbers and not the letters, because stocks share letters: film codes 24 and 93
  // of digit 2 both give "KL".
  static const std::map<StockKey, StockText> table = {
      {{0, 0}, {"--", "Unknown Filmtype"}},
      {{0, 29}, {"OU", "Filmotec Orwo UN54 (100 ASA)"}},
      {{0, 37}, {"OU", "Filmotec Orwo N74 (400 ASA)"}},
      {{1, 20}, {"AN", "Agfa XT 100"}},
      {{1, 24}, {"AM", "Agfa XTR 250"}},
      {{1, 83}, {"AF", "Agfa XT 320"}},
      {{1, 84}, {"AS", "Agfa XTS 400"}},
      {{2, 0}, {"KP", "Kodak 5600 (PRT 640T)"}},
      {{2, 1}, {"EK", "Kodak 5201, 7201 (VSN2 50D)"}},
      {{2, 5}, {"EQ", "Kodak 5205, 7205 (VSN2 250D)"}},
      {{2, 7}, {"EN", "Kodak 5207, 7207 (VSN3 250D)"}},
      {{2, 12}, {"EM", "Kodak 5212, 7212 (VSN2 100T)"}},
      {{2, 17}, {"EL", "Kodak 5217, 7217 (VSN2 200T)"}},
      {{2, 18}, {"EH", "Kodak 5218, 7218 (VSN2 500T)"}},
      {{2, 19}, {"EJ", "Kodak 5219, 7219 (VSN3 500T)"}},
      {{2, 20}, {"KY", "Kodak 5620, 7620 (PRT 640T)"}},
      {{2, 22}, {"KE", "Kodak 5222, 7222 (DOUBLE-X)"}},
      {{2, 24}, {"KL", "Kodak 5224 (4-X Pan)"}},
      {{2, 29}, {"EB", "Kodak 5229, 7229 (VSN2 Expr 500T)"}},
      {{2, 31}, {"KH", "Kodak 5231, 7231 (PLUS-X)"}},
      {{2, 34}, {"KD", "Kodak 5234, 7234 (B&W Intermed)"}},
      {{2, 42}, {"EV", "Kodak 5242, 2242, 7242 (VSN Color Intermed)"}},
      {{2, 43}, {"KA", "Kodak 5243, 7243 (Color Intermed)"}},
      {{2, 44}, {"KV", "Kodak 5244, 7244 (EXR Color Intermed)"}},
      {{2, 45}, {"KK", "Kodak 5245, 7245 (EXR 50D)"}},
      {{2, 46}, {"KI", "Kodak 5246, 7246 (VSN 250D)"}},
      {{2, 47}, {"KB", "Kodak 5247, 7247 (ECN 125T)"}},
      {{2, 48}, {"KM", "Kodak 5248, 7248 (EXR 100T)"}},
      {{2, 49}, {"KO", "Kodak 5249, 7249 (Color Rev Intermed)"}},
      {{2, 60}, {"EU", "Kodak 5260, 7260 (VSN2 500T)"}},
      {{2, 63}, {"EE", "Kodak 5263, 7263 (VSN 500T)"}},
      {{2, 65}, {"EC", "Kodak 7265 (PLUS-X Reversal)"}},
      {{2, 66}, {"ED", "Kodak 7266 (TRI-X Reversal)"}},
      {{2, 72}, {"KS", "Kodak 5272, 7272 (Color Intermed)"}},
      {{2, 74}, {"KZ", "Kodak 5274, 7274 (VSN 200T)"}},
      {{2, 77}, {"KQ", "Kodak 5277, 7277 (VSN 320T)"}},
      {{2, 79}, {"KU", "Kodak 5279, 7279 (VSN 500T)"}},
      {{2, 84}, {"EG", "Kodak 5284, 7284 (VSN Expr 500T)"}},
      {{2, 85}, {"EA", "Kodak 5285 (100D)"}},
      {{2, 87}, {"KW", "Kodak 5287, 7287 (EXR Ultra Latitude)"}},
      {{2, 89}, {"KR", "Kodak 5289, 7289 (VSN 800T)"}},
      {{2, 92}, {"KN", "Kodak 7292 (ECN 320T)"}},
      {{2, 93}, {"KL", "Kodak 5293, 7293 (EXR 200T)"}},
      {{2, 94}, {"KG", "Kodak 5294, 7294 (ECN 400T)"}},
      {{2, 95}, {"KF", "Kodak 5295 (ECN 400T)"}},
      {{2, 96}, {"KJ", "Kodak 5296, 7296 (EXR 500T)"}},
      {{2, 97}, {"KC", "Kodak 5297, 7297 (ECN 250D ()"}},
      {{2, 98}, {"KT", "Kodak 5298, 7298 (EXR 500T)"}},
      {{2, 99}, {"EI", "Kodak 5299, 7299 (VSN2 HD Color Scan)"}},
      {{3, 1}, {"FI", "Fuji 8501, 8601 (F-CI)"}},
      {{3, 2}, {"FI", "Fuji 8502, 8602 (F-CI)"}},
      {{3, 3}, {"FI", "Fuji 8503, 8603 (F-CI)"}},
      {{3, 10}, {"FN", "Fuji 8510, 8610 (F-64)"}},
      {{3, 11}, {"FN", "Fuji 8511, 4511 (ETERNA-RDI)"}},
      {{3, 14}, {"FN", "Fuji 8514, 8614 (F-500)"}},
      {{3, 20}, {"FN", "Fuji 8520, 8620 (F-64D)"}},
      {{3, 21}, {"FN", "Fuji 8521, 8621 (F-64D)"}},
      {{3, 22}, {"FN", "Fuji 8522, 8622 (F-64D)"}},
      {{3, 30}, {"FN", "Fuji 8530, 8630 (F-125)"}},
      {{3, 31}, {"FN", "Fuji 8531, 8631 (F-125)"}},
      {{3, 32}, {"FN", "Fuji 8532, 8632 (F-125)"}},
      {{3, 40}, {"FR", "Fuji 8540 (VELVIA Color Rev)"}},
      {{3, 43}, {"FN", "Fuji 8543, 8643 (ETERNA Vivid 160)"}},
      {{3, 47}, {"FN", "Fuji 8547, 8647 (ETERNA Vivid 500)"}},
      {{3, 50}, {"FN", "Fuji 8550, 8650 (F-250)"}},
      {{3, 51}, {"FN", "Fuji 8551, 8651, 8751 (F-250)"}},
      {{3, 52}, {"FN", "Fuji 8552, 8652 (F-250)"}},
      {{3, 53}, {"FN", "Fuji 8553, 8653 (ETERNA 250)"}},
      {{3, 60}, {"FN", "Fuji 8560, 8660 (F-250D)"}},
      {{3, 61}, {"FN", "Fuji 8561, 8661 (F-250D)"}},
      {{3, 62}, {"FN", "Fuji 8562, 8662 (F-250D)"}},
      {{3, 63}, {"FN", "Fuji 8563, 8663 (ETERNA 250D)"}},
      {{3, 70}, {"FN", "Fuji 8570, 8670 (F-500)"}},
      {{3, 71}, {"FN", "Fuji 8571, 8671 (F-500)"}},
      {{3, 72}, {"FN", "Fuji 8572, 8672 (F-500)"}},
      {{3, 73}, {"FN", "Fuji 8573, 8673 (ETERNA 500)"}},
      {{3, 82}, {"FN", "Fuji 8582, 8682 (F-400)"}},
      {{3, 83}, {"FN", "Fuji 8583, 8683 (ETERNA 400)"}},
      {{3, 92}, {"FN", "Fuji 8592, 8692 (REALA 500D)"}},
  };
  return table;
}

// Arithmetic on outside numbers wraps at 32 bits instead of overflowing.
int wrapKeycode(int64_t value) {
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))));
}

std::string substring(const std::string& text, size_t at, size_t length = std::string::npos) {
  // substr throws when the start lies past the end, so short input gives an empty string here
  // instead.
  return at < text.size() ? text.substr(at, length) : std::string();
}

// Left-padded with '0' to width characters, only the last width kept.
std::string lastDigits(const std::string& text, size_t width) {
  if (text.size() >= width) return text.substr(text.size() - width);
  return std::string(width - text.size(), '0') + text;
}

int valueOf(const std::string& text) { return decimalValue(text); }

int combined(const std::string& high, const std::string& low) {
  return wrapKeycode(static_cast<int64_t>(valueOf(high)) * 10000 + valueOf(low));
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

keycode::keycode(int manufacturerCode, int filmTypeCode, int prefix, int count, int perfOffset, int perfsPerKey) {
  setCodes(manufacturerCode, filmTypeCode, prefix, count, perfOffset, perfsPerKey);
}

keycode::keycode(const std::string& filmId, int prefix, int count, int perfOffset, int perfsPerKey) {
  setFromFilmId(filmId, prefix, count, perfOffset, perfsPerKey);
}

keycode::keycode(const keycode& other) { *this = other; }

keycode& keycode::operator=(const keycode& other) {
  if (this == &other) return *this;
  // The copy constructor runs through here too, so a new field has to be added to this list or
  // copies will miss it.
  m_filmId[0] = other.m_filmId[0];
  m_filmId[1] = other.m_filmId[1];
  m_manufacturerCode = other.m_manufacturerCode;
  m_filmTypeCode = other.m_filmTypeCode;
  m_prefix = other.m_prefix;
  m_count = other.m_count;
  m_perfOffset = other.m_perfOffset;
  m_perfsPerKey = other.m_perfsPerKey;
  m_perfsPerFrame = other.m_perfsPerFrame;
  m_displayFormat = other.m_displayFormat;
  return *this;
}

keycode::~keycode() = default;

void keycode::clear() {
  // 255 marks a code as not set and '?' a letter as unknown; isValid and isSameRoll rely on these
  // marks. The perforation settings and display format are kept, so parse can use a per-frame
  // value set earlier.
  setFilmIdText("??");
  m_manufacturerCode = m_filmTypeCode = 255;
  m_prefix = m_count = m_perfOffset = 0;
}

void keycode::resetDefaults() {
  setFilmIdText("??");
  m_perfsPerKey = 64;
  m_perfsPerFrame = 0;
  m_displayFormat = 0;
}

void keycode::setFilmIdText(const std::string& filmId) {
  m_filmId[0] = filmId.size() > 0 ? filmId[0] : '?';
  m_filmId[1] = filmId.size() > 1 ? filmId[1] : '?';
  m_filmId[2] = '\0';
}

void keycode::lookUpFilmId() {
  const auto found = filmStocks().find({getManufacturerDigit(), m_filmTypeCode});
  setFilmIdText(found == filmStocks().end() ? "??" : found->second.first);
}

void keycode::setCodes(int manufacturerCode, int filmTypeCode, int prefix, int count, int perfOffset,
                       int perfsPerKey) {
  m_manufacturerCode = manufacturerCode;
  m_filmTypeCode = filmTypeCode;
  // The letters come from the two codes just stored, and normalize needs m_perfsPerKey, so those
  // assignments have to stay ahead of the calls.
  lookUpFilmId();
  m_prefix = prefix;
  m_count = count;
  m_perfOffset = perfOffset;
  m_perfsPerKey = perfsPerKey;
  normalize();
}

void keycode::setCodesWithPrefixText(int manufacturerCode, int filmTypeCode, const std::string& prefixText,
                                     int count, int perfOffset, int perfsPerKey) {
  const int prefix = valueOf(substring(prefixText, 0, 2) + substring(prefixText, 3, 4));
  setCodes(manufacturerCode, filmTypeCode, prefix, count, perfOffset, perfsPerKey);
}

void keycode::setCodesFromText(int manufacturerCode, int filmTypeCode, const std::string& text, int perfsPerKey) {
  // Expects fixed columns as in "12 3456-7890+12": prefix at 0, count at 8, offset at 13. The
  // count text runs to the end of the string, so valueOf gets "7890+12".
  setCodesWithPrefixText(manufacturerCode, filmTypeCode, substring(text, 0, 7), valueOf(substring(text, 8)),
                         valueOf(substring(text, 13)), perfsPerKey);
}

void keycode::setFromFilmId(const std::string& filmId, int prefix, int count, int perfOffset, int perfsPerKey) {
  setFilmIdText(filmId);
  // Letters do not lead back to one stock, so both codes stay unset. The numbers are stored
  // without normalising, so isValid can still report one that is out of range.
  m_manufacturerCode = m_filmTypeCode = 255;
  m_prefix = prefix;
  m_count = count;
  m_perfOffset = perfOffset;
  m_perfsPerKey = perfsPerKey;
}

void keycode::setPerfOffset(int offset) {
  m_perfOffset = offset;
  normalize();
}

void keycode::setAbsolutePerfs(int perfs) {
  m_count = 0;
  m_perfOffset = perfs;
  // The first four prefix digits survive; perfs covers the rest. With prefix 123456, 64 per key
  // and 640000 perfs, normalize carries 10000 counts and leaves prefix 123401, count 0.
  m_prefix = wrapKeycode(static_cast<int64_t>(m_prefix / 100) * 100);
  normalize();
}

void keycode::setDisplayFormat(int format) {
  // Ignored until perforations per frame are set, as the frame format divides by them.
  if (m_perfsPerFrame != 0) m_displayFormat = static_cast<unsigned char>(format);
}

void keycode::normalize() {
  const int64_t perKey = m_perfsPerKey;
  // Without perforations per key there is nothing to divide by, so the fields stay as they are.
  if (perKey == 0) return;
  int64_t offset = m_perfOffset, count = m_count, prefix = m_prefix;
  if (offset >= perKey || -offset >= perKey) {
    count = wrapKeycode(count + offset / perKey);
    offset %= perKey;
  }
  // The remainder may still be negative, and one borrow from the count brings it into range: -2 at
  // 64 becomes 62 with the count one lower.
  if (offset < 0) {
    count = wrapKeycode(count - 1);
    offset = wrapKeycode(offset + perKey);
  }
  if (count >= 10000 || count <= -10000) {
    // The carry goes into the last two prefix digits, which offsetBy and setAbsolutePerfs have
    // cleared beforehand.
    prefix = wrapKeycode((prefix / 100) * 100 + count / 10000);
    count %= 10000;
  }
  // A negative count comes round within 10000 and leaves the prefix unchanged: -1 becomes 9999.
  if (count < 0) count += 10000;
  if (prefix >= 1000000 || prefix <= -1000000) prefix %= 1000000;
  if (prefix < 0) prefix += 1000000;
  m_perfOffset = wrapKeycode(offset);
  m_count = wrapKeycode(count);
  m_prefix = wrapKeycode(prefix);
}

void keycode::parse(const std::string& source, int perfsPerKey) {
  m_perfsPerKey = perfsPerKey;
  clear();
  int frameOffset = 0;
  bool haveFrameOffset = false;
  std::string text = source;

  // Up to two leading non-digits are the film letters; a missing second one stays '?' from clear.
  // The numeric codes remain 255, since the letters are not looked up.
  if (!text.empty() && !isDigit(text[0])) {
    m_filmId[0] = text[0];
    if (text.size() < 2) {
      text.clear();
    } else if (!isDigit(text[1])) {
      m_filmId[1] = text[1];
      text.erase(0, 2);
    } else {
      text.erase(0, 1);
    }
  }
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));

  const size_t dot = text.find('.');
  // The part after the point is read and cut off first, so it cannot end up in the offset. It is
  // used only when perforations per frame are set.
  if (m_perfsPerFrame > 0 && dot != std::string::npos) {
    frameOffset = valueOf(text.substr(dot + 1));
    text.erase(dot);
    haveFrameOffset = true;
  }
  const size_t plus = text.find('+');
  const size_t minus = text.find('-');
  if (plus != std::string::npos) m_perfOffset = valueOf(text.substr(plus + 1));
  if (minus != std::string::npos) {
    const std::vector<std::string> parts = splitString(" ", text.substr(0, minus));
    m_prefix = parts.size() == 2 ? combined(parts[0], parts[1]) : valueOf(text.substr(0, minus));
  }

  if (plus == std::string::npos && minus == std::string::npos) {
    const std::vector<std::string> parts = splitString(" ", text);
    if (parts.size() == 1) {
      // Digits are cut from the right, so leading zeros may be left out: "123456789012" gives
      // prefix 123456, count 7890 and offset 12. With two or three groups the last one is cut the
      // same way, and four are taken as they stand.
      const std::string digits = lastDigits(parts[0], 12);
      m_prefix = valueOf(digits.substr(0, 6));
      m_count = valueOf(digits.substr(6, 4));
      m_perfOffset = valueOf(digits.substr(10, 2));
    } else if (parts.size() == 2) {
      const std::string digits = lastDigits(parts[1], 10);
      m_prefix = combined(parts[0], digits.substr(0, 4));
      m_count = valueOf(digits.substr(4, 4));
      m_perfOffset = valueOf(digits.substr(8, 2));
    } else if (parts.size() == 3) {
      m_prefix = combined(parts[0], parts[1]);
      const std::string digits = lastDigits(parts[2], 6);
      m_count = valueOf(digits.substr(0, 4));
      m_perfOffset = valueOf(digits.substr(4, 2));
    } else if (parts.size() == 4) {
      m_prefix = combined(parts[0], parts[1]);
      m_count = valueOf(parts[2]);
      m_perfOffset = valueOf(parts[3]);
    }
  } else if (plus == std::string::npos) {
    // Only '-' is present, so count and offset both follow it, either as "7890 12" or as "789012".
    const std::string after = text.substr(minus + 1);
    const std::vector<std::string> parts = splitString(" ", after);
    if (parts.size() == 2) {
      m_count = valueOf(parts[0]);
      m_perfOffset = valueOf(parts[1]);
    } else {
      const std::string digits = lastDigits(after, 6);
      m_count = valueOf(digits.substr(0, 4));
      m_perfOffset = valueOf(digits.substr(4, 2));
    }
  } else if (minus != std::string::npos && minus < plus) {
    m_count = valueOf(text.substr(minus + 1, plus - minus - 1));
  } else {
    // Reached when '+' has no '-' ahead of it: the text before it holds prefix and count, as "12
    // 3456 7890", "123456 7890" or "1234567890".
    const std::vector<std::string> parts = splitString(" ", text.substr(0, plus));
    if (parts.size() == 2) {
      m_prefix = valueOf(parts[0]);
      m_count = valueOf(parts[1]);
    } else if (parts.size() == 3) {
      m_prefix = combined(parts[0], parts[1]);
      m_count = valueOf(parts[2]);
    } else {
      const std::string digits = lastDigits(parts[0], 10);
      m_prefix = valueOf(digits.substr(0, 6));
      m_count = valueOf(digits.substr(6, 4));
    }
  }

  // With a point, the number after '+' counts frames and the one after the point counts
  // perforations from 1, the reverse of toFeetFramesPerfs: at 4 per frame "+05.2" gives 5 * 4 - 2
  // + 1 = 19. The result can be negative, so normalize has to follow.
  if (haveFrameOffset)
    m_perfOffset = wrapKeycode(static_cast<int64_t>(m_perfOffset) * m_perfsPerFrame - frameOffset + 1);
  normalize();
}

std::string keycode::getPrefixText() const {
  const std::string digits = formatString("%06d", m_prefix);
  return digits.substr(0, 2) + " " + digits.substr(2, 4);
}

std::string keycode::getFilmStockName() const {
  const auto found = filmStocks().find({getManufacturerDigit(), m_filmTypeCode});
  if (found != filmStocks().end()) return found->second.second;
  static const char* const makers[] = {"Agfa (", "Kodak (", "Fuji (", "Ilford ("};
  const int digit = getManufacturerDigit();
  // A stock outside the table still gets a maker for digits 1 to 4. The bracket opened in the
  // maker text is closed by the format below, as in "Kodak (film code 55)".
  const std::string maker =
      digit >= 1 && digit <= 4 ? makers[digit - 1] : formatString("Unknown (manu code %d, ", digit);
  return maker + formatString("film code %d)", m_filmTypeCode);
}

std::list<keycode::FilmStock> keycode::getFilmStockList() const {
  std::list<FilmStock> list;
  for (const auto& [key, text] : filmStocks()) list.push_back({key.first, key.second, text.first, text.second});
  return list;
}

int keycode::getAbsolutePerfs() const {
  // The last two prefix digits act as the part of the count above 9999: prefix 123401, count 2 and
  // offset 3 at 64 per key give 10002 * 64 + 3 = 640131.
  return wrapKeycode((static_cast<int64_t>(m_prefix % 100) * 10000 + m_count) * m_perfsPerKey + m_perfOffset);
}

int keycode::getAbsoluteFrames(int perfsPerFrame) const {
  // Rounds up, so a frame that has begun counts: at 4 per frame, 5 perforations give 8 / 4 = 2.
  return Kova::truncateToInt32((static_cast<double>(getAbsolutePerfs()) + perfsPerFrame - 1) / perfsPerFrame);
}

int keycode::getBarcodeCheck() const {
  // The Code 128 check value: start code 105, then each two-digit symbol times its position,
  // modulo 103. Codes 2 and 46, prefix 123456, count 7890 and offset 12 sum to 1845, which leaves
  // 94.
  const int64_t sum = 105 + static_cast<int64_t>(m_manufacturerCode) + 2LL * m_filmTypeCode +
                      3LL * (m_prefix / 10000) + 4LL * ((m_prefix / 100) % 100) + 5LL * (m_prefix % 100) +
                      6LL * (m_count / 100) + 7LL * (m_count % 100) + 8LL * m_perfOffset;
  return wrapKeycode(sum) % 103;
}

bool keycode::isValid() const {
  // Either a first letter or a manufacturer code is needed. The unsigned casts below turn negative
  // numbers into large ones, so one comparison checks both ends of the range.
  if (m_filmId[0] == '?' && m_manufacturerCode == 255) return false;
  return static_cast<unsigned>(m_count) <= 9999 && m_perfOffset >= 0 && m_perfOffset <= m_perfsPerKey - 1 &&
         static_cast<unsigned>(m_prefix) <= 999999;
}

bool keycode::isSameRoll(const keycode& other) const {
  // An unset letter or code on either side matches anything. The prefix test at the end ignores
  // the last two digits: 123400 and 123499 are one roll, 123500 is another.
  for (int i = 0; i < 2; ++i)
    if (m_filmId[i] != '?' && other.m_filmId[i] != '?' && m_filmId[i] != other.m_filmId[i]) return false;
  if (m_manufacturerCode != 255 && other.m_manufacturerCode != 255 && m_manufacturerCode != other.m_manufacturerCode)
    return false;
  if (m_filmTypeCode != 255 && other.m_filmTypeCode != 255 && m_filmTypeCode != other.m_filmTypeCode) return false;
  return m_prefix / 100 == other.m_prefix / 100;
}

std::string keycode::toPerforationText() const {
  return formatString("%s %s-%04d+%02d", m_filmId, getPrefixText().c_str(), m_count, m_perfOffset);
}

std::string keycode::frameText(int perfsPerFrame, bool framesAsPerfs) const {
  int count = 0, frames = 0, perfs = 0;
  const ErrorValue result = toFeetFramesPerfs(perfsPerFrame, count, frames, perfs);
  // With zero perforations per frame the error message itself becomes the text.
  if (result.isError) return result.message;
  if (framesAsPerfs) frames = wrapKeycode(static_cast<int64_t>(frames) * perfsPerFrame);
  return formatString("%s %s-%04d+%02d.%d", m_filmId, getPrefixText().c_str(), count, frames, perfs);
}

std::string keycode::toFrameOffsetText(int perfsPerFrame) const { return frameText(perfsPerFrame, false); }

std::string keycode::toFramePerfText(int perfsPerFrame) const { return frameText(perfsPerFrame, true); }

std::string keycode::toText() const {
  return m_displayFormat == 1 ? toFrameOffsetText(m_perfsPerFrame) : toPerforationText();
}

ErrorValue keycode::getText(std::string& text) const {
  // The text is filled even when an error is returned; operator<< relies on this, as it drops the
  // error.
  text = toText();
  if (m_perfsPerFrame == 0)
    return ErrorValue("Cannot display keycode in frame offset format: perfs per frame were not set.");
  return ErrorValue();
}

ErrorValue keycode::getText(std::string& text, std::string& filmStockName) const {
  filmStockName = getFilmStockName();
  return getText(text);
}

ErrorValue keycode::toFeetFramesPerfs(int perfsPerFrame, int& count, int& frames, int& perfs) const {
  if (perfsPerFrame == 0) return ErrorValue("Perfs per frame must not be zero!");
  // Adding one less than a frame rounds up, and the remainder is counted back from the frame's
  // end: offset 19 at 4 per frame becomes 22, so 5 frames and 4 - 2 = 2 perfs. The shift can carry
  // into the next count: offset 62 of 64 gives 0 frames and 3 perfs there.
  const keycode shifted = offsetBy(perfsPerFrame - 1);
  count = shifted.m_count;
  frames = shifted.m_perfOffset / perfsPerFrame;
  perfs = perfsPerFrame - shifted.m_perfOffset % perfsPerFrame;
  return ErrorValue();
}

keycode keycode::offsetBy(int perfs) const {
  keycode shifted(*this);
  // getAbsolutePerfs already contains the last two prefix digits, so they are cleared here.
  // Otherwise they would survive when the new count is below 10000: prefix 123401, count 0, moved
  // back 64 perfs at 64 per key gives prefix 123400, count 9999.
  shifted.m_prefix = wrapKeycode(static_cast<int64_t>(m_prefix / 100) * 100);
  shifted.m_count = 0;
  shifted.m_perfOffset = wrapKeycode(static_cast<int64_t>(getAbsolutePerfs()) + perfs);
  shifted.normalize();
  return shifted;
}

keycode keycode::offsetBack(int perfs) const { return offsetBy(wrapKeycode(-static_cast<int64_t>(perfs))); }

bool keycode::operator==(const keycode& other) const {
  // Letters decide only when a code is unset on either side; otherwise the codes do, which keeps
  // stocks with shared letters apart.
  const bool unsetCode = m_manufacturerCode == 255 || m_filmTypeCode == 255 || other.m_manufacturerCode == 255 ||
                         other.m_filmTypeCode == 255;
  const bool sameStock = unsetCode ? m_filmId[0] == other.m_filmId[0] && m_filmId[1] == other.m_filmId[1]
                                   : m_manufacturerCode == other.m_manufacturerCode &&
                                         m_filmTypeCode == other.m_filmTypeCode;
  return sameStock && m_prefix == other.m_prefix && m_count == other.m_count && m_perfOffset == other.m_perfOffset;
}

bool keycode::operator<(const keycode& other) const {
  if (m_filmId[0] != '?' && other.m_filmId[0] != '?') {
    // Using signed char fixes the order of letters above 127, where plain char differs between
    // platforms. An unknown first letter on either side skips this step, and the prefix decides.
    const signed char mine[2] = {static_cast<signed char>(m_filmId[0]), static_cast<signed char>(m_filmId[1])};
    const signed char theirs[2] = {static_cast<signed char>(other.m_filmId[0]),
                                   static_cast<signed char>(other.m_filmId[1])};
    if (mine[0] != theirs[0]) return mine[0] < theirs[0];
    if (mine[1] != theirs[1]) return mine[1] < theirs[1];
  }
  if (m_prefix != other.m_prefix) return m_prefix < other.m_prefix;
  return getAbsolutePerfs() < other.getAbsolutePerfs();
}

std::ostream& operator<<(std::ostream& out, const keycode& code) {
  std::string text;
  code.getText(text);
  return out << text;
}
