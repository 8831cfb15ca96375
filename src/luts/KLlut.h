#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "base/ErrorValue.h"

// A one-dimensional lookup table: numChan channels of depth entries each, in
// one block (channel c at entries c * depth ... (c + 1) * depth - 1), and a
// name. Element types: unsigned char, unsigned short, unsigned int, float and
// double (the 32-bit "unsigned long" tables of the file formats are unsigned int).
//
// Constructors never throw: when memory cannot be had they log the failure and
// leave a LUT with its shape but without storage (hasStorage() false, while
// isEmpty() is false too). Such a LUT refuses to be read into, written, set or
// copied from.
template <typename T>
class KLlut {
 public:
  static constexpr int kDefaultChannels = 3;
  static constexpr int kDefaultDepth = 65536;

  KLlut();
  KLlut(int numChan, int depth);
  KLlut(const KLlut& lut);
  explicit KLlut(const KLlut* lut);
  virtual ~KLlut();
  KLlut& operator=(const KLlut& lut);

  ErrorValue allocate(bool zero);
  // Zeroes every element and empties the name.
  void clear();
  ErrorValue resize(int depth);
  // New shape with zeroed storage and an empty name.
  ErrorValue resize(int numChan, int depth);
  // Elements and name from a LUT of the same shape.
  ErrorValue copy(const KLlut* source);
  // Shape, elements and name from any LUT; null gives an empty LUT.
  ErrorValue copyResize(const KLlut* source);

  bool isEmpty() const { return m_numChan == 0 || m_depth == 0; }
  bool hasStorage() const { return m_chan != nullptr; }
  bool hasName(const std::string& name) const { return !m_name.empty() && m_name == name; }
  std::string getName() const { return m_name; }
  void setName(const std::string& name) { m_name = name; }
  uint32_t getDepth() const { return m_depth; }
  uint32_t getNumChan() const { return m_numChan; }
  T** getChannels() const { return m_chan; }
  // Unchecked beyond the missing table: callers stay within numChan and depth.
  T* getChannel(unsigned channel) const { return m_chan == nullptr ? nullptr : m_chan[channel]; }
  T getValue(unsigned channel, unsigned index) const { return m_chan[channel][index]; }
  T getValue0(unsigned index) const { return m_chan[0][index]; }
  T getValue1(unsigned index) const { return m_chan[1][index]; }
  T getValue2(unsigned index) const { return m_chan[2][index]; }
  T getValue3(unsigned index) const { return m_chan[3][index]; }
  T* getChannel0() const { return m_chan[0]; }
  T* getChannel1() const { return m_chan[1]; }
  T* getChannel2() const { return m_chan[2]; }
  T* getChannel3() const { return m_chan[3]; }

  // Setters: 0 when every value was stored, -1 otherwise.
  int setValue(unsigned index, T value);
  int setValue(unsigned channel, unsigned index, T value);
  int setValues(unsigned index, T value0, T value1, T value2);
  int setValues(unsigned index, T value0, T value1, T value2, T value3);

  // The binary layout (channels back to back, native byte order), the indexed
  // text layout (index, then one value per channel, one line per entry) and the
  // plain text layout (values only, entry by entry).
  ErrorValue readFromStream(std::istream& in, bool binary, bool indexed);
  ErrorValue readFromString(const std::string& text, bool binary, bool indexed);
  ErrorValue readFromBuffer(const char* data, unsigned length, bool binary);
  // Writers return 0, or -1 after logging the failure.
  int writeToStream(std::ostream& out, bool binary, bool withIndex);
  int writeToString(std::string& out, bool binary, bool withIndex);
  // type 0 indexed text, 1 plain text, 2 binary; any other type writes binary
  // for names ending ".rawlut" or ".binlut" (any case) and indexed text otherwise.
  int writeFile(const std::string& path, int type);

  // File types: 0 indexed text, 1 plain text, 2 binary, 3 chosen from the name
  // and the content, 4 XML LUT file. Cache modes: 0 disk, 1 through the cache
  // of the element type when its switch is on.
  ErrorValue readFile(const std::string& fileName, int fileType, int cacheMode, bool autoAdjust = false);
  ErrorValue readFileFromDisk(const std::string& fileName, int fileType, bool autoAdjust);
  static ErrorValue analyzeLutData(int& channels, int& depth, std::istream& in, bool indexed);
  static ErrorValue analyzeLutData(int& channels, int& depth, const std::string& text, bool indexed);
  static ErrorValue analyzeLutData(int& channels, int& depth, const char* data, int length, bool indexed);
  static ErrorValue analyzeLutFile(int& channels, int& depth, std::string fileName, bool indexed);

  // The switch of this element type's cache; off at program start.
  static void setCacheEnabled(bool enabled);
  static bool isCacheEnabled();

  // This LUT takes the source's channel count and the given depth, sampled from
  // the source: mode 0 the entry at or below each position, 1 linear.
  ErrorValue resampleFrom(const KLlut* source, int depth, unsigned mode);

 protected:
  T** m_chan = nullptr;
  uint32_t m_depth = 0;
  uint32_t m_numChan = 0;
  std::string m_name;

 private:
  void releaseStorage();
  uint64_t elementCount() const { return static_cast<uint64_t>(m_numChan) * m_depth; }
  bool storageMissing() const { return m_chan == nullptr && !isEmpty(); }
  ErrorValue readBinary(std::istream& in);
  ErrorValue readIndexed(std::istream& in);
  ErrorValue readPlain(std::istream& in);
  void shrinkDepth(uint32_t depth);
};
