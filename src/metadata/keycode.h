#pragma once

#include <iosfwd>
#include <list>
#include <string>

class ErrorValue;

// A film edge code: film stock (manufacturer and film type codes, two-letter
// film id), a six-digit prefix, a key count and perforations past the key.
// The last two prefix digits act as the two highest digits of the key count
// in all offset arithmetic. Codes of 255 and '?' in the film id mean "not set".
class keycode {
 public:
  struct FilmStock {
    int manufacturerDigit;
    int filmTypeCode;
    std::string filmId;
    std::string description;
  };

  keycode() = default;
  keycode(int manufacturerCode, int filmTypeCode, int prefix, int count, int perfOffset, int perfsPerKey);
  keycode(const std::string& filmId, int prefix, int count, int perfOffset, int perfsPerKey);
  keycode(const keycode& other);
  keycode& operator=(const keycode& other);
  virtual ~keycode();

  void clear();
  void resetDefaults();
  void setCodes(int manufacturerCode, int filmTypeCode, int prefix, int count, int perfOffset, int perfsPerKey);
  // The prefix from a text such as "12 3456".
  void setCodesWithPrefixText(int manufacturerCode, int filmTypeCode, const std::string& prefixText, int count,
                              int perfOffset, int perfsPerKey);
  // From a text laid out as "12 3456-7890+12".
  void setCodesFromText(int manufacturerCode, int filmTypeCode, const std::string& text, int perfsPerKey);
  void setFromFilmId(const std::string& filmId, int prefix, int count, int perfOffset, int perfsPerKey);
  // Reads the perforation, frame-offset and plain digit forms
  // ("EJ 12 3456-7890+12", "EJ 12 3456 7890 12", "EJ123456789012" ...).
  void parse(const std::string& text, int perfsPerKey);
  void setPrefix(int prefix) { m_prefix = prefix; }
  void setPerfOffset(int offset);
  void setAbsolutePerfs(int perfs);
  void setPerfsPerFrame(int perfsPerFrame) { m_perfsPerFrame = perfsPerFrame; }
  // Ignored while perforations per frame are not set.
  void setDisplayFormat(int format);

  int getManufacturerCode() const { return m_manufacturerCode; }
  int getManufacturerDigit() const { return m_manufacturerCode % 10; }
  int getFilmTypeCode() const { return m_filmTypeCode; }
  int getPrefix() const { return m_prefix; }
  int getCount() const { return m_count; }
  int getPerfOffset() const { return m_perfOffset; }
  int getPerfsPerKey() const { return m_perfsPerKey; }
  int getPerfsPerFrame() const { return m_perfsPerFrame; }
  int getDisplayFormat() const { return m_displayFormat; }
  std::string getFilmId() const { return std::string(m_filmId); }
  // "12 3456" for 123456.
  std::string getPrefixText() const;
  std::string getFilmStockName() const;
  std::list<FilmStock> getFilmStockList() const;
  int getAbsolutePerfs() const;
  int getAbsoluteFrames(int perfsPerFrame) const;
  int getBarcodeCheck() const;
  bool isValid() const;
  bool isSameRoll(const keycode& other) const;

  std::string toText() const;
  std::string toPerforationText() const;
  std::string toFrameOffsetText(int perfsPerFrame) const;
  std::string toFramePerfText(int perfsPerFrame) const;
  // The text is delivered even when the error about unset perforations per
  // frame is returned.
  ErrorValue getText(std::string& text) const;
  ErrorValue getText(std::string& text, std::string& filmStockName) const;

  ErrorValue toFeetFramesPerfs(int perfsPerFrame, int& count, int& frames, int& perfs) const;
  keycode offsetBy(int perfs) const;
  keycode offsetBack(int perfs) const;

  bool operator==(const keycode& other) const;
  bool operator!=(const keycode& other) const { return !(*this == other); }
  bool operator<(const keycode& other) const;
  bool operator<=(const keycode& other) const { return *this < other || *this == other; }
  bool operator>(const keycode& other) const { return !(*this < other) && !(*this == other); }
  bool operator>=(const keycode& other) const { return !(*this < other && !(*this == other)); }

 private:
  void lookUpFilmId();
  void normalize();
  void setFilmIdText(const std::string& filmId);
  std::string frameText(int perfsPerFrame, bool framesAsPerfs) const;

  int m_manufacturerCode = 255;
  int m_filmTypeCode = 255;
  char m_filmId[3] = {'?', '?', '\0'};
  int m_prefix = 0;
  int m_count = 0;
  int m_perfOffset = 0;
  int m_perfsPerKey = 64;
  int m_perfsPerFrame = 0;
  unsigned char m_displayFormat = 0;
};

std::ostream& operator<<(std::ostream& out, const keycode& code);
