// Raw and text files of vectors.

#include <Imath/half.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "tobel/ElementText.h"
#include "tobel/vec.h"

namespace Tobel {

namespace {

// Codes 0 and 2 mean no reversal; 1, 3 or a negative code all reverse.
bool reversedOrder(int byteOrder) { return byteOrder != 0 && byteOrder != 2; }

// Closes a file this library opened; a failing close (buffered data that
// could not be written) is reported like a failed write.
class OpenFile {
 public:
  // A failed open leaves file null, so callers test get() before anything else; close() needs an
  // open file.
  OpenFile(const std::string& name, const char* mode) : file(std::fopen(name.c_str(), mode)) {}
  ~OpenFile() {
    if (file != nullptr) std::fclose(file);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  FILE* get() const { return file; }
  // True when everything was written and the file closed cleanly.
  bool close() {
    // The error flag must be read before fclose, which ends the stream. Both steps run in any
    // case, so the file is closed even after a failed write.
    const bool clean = std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    // Keeps the destructor from closing the file a second time.
    file = nullptr;
    return clean && closed;
  }

 private:
  FILE* file;
};

}  // namespace

template <class T>
const char* vec<T>::defaultFormat() {
  // Static, with one string per element type, so the returned pointer stays valid after the call.
  static const std::string format = std::string(detail::printConversion<T>()) + "\n";
  return format.c_str();
}

// Fills the vector at its present length, so the caller must size it first; the data carries no
// count.
template <class T>
bool vec<T>::freadRAW(FILE* fin, int byteOrder) {
  if (fin == nullptr) throw ErrorValue("vec<T>::freadRAW : fin == NULL");
  if (m_length == 0 || m_data == nullptr) throw ErrorValue("vec<T>::freadRAW : no data");
  const size_t count = static_cast<size_t>(m_length);
  // A short file is an error, but elements read before the end have already replaced the old ones.
  if (std::fread(m_data, sizeof(T), count, fin) != count) throw ErrorValue("vec<T>::freadRAW : error reading data");
  if (reversedOrder(byteOrder)) swapBytes();
  return true;
}

template <class T>
bool vec<T>::fwriteRAW(FILE* fout, int byteOrder) {
  if (fout == nullptr) throw ErrorValue("vec<T>::fwriteRAW : fout == NULL");
  if (m_length == 0 || m_data == nullptr) throw ErrorValue("vec<T>::fwriteRAW : no data");
  const size_t count = static_cast<size_t>(m_length);
  // Reversing single bytes changes nothing, so it is skipped. For elements wider than 2 bytes the
  // first swapBytes throws before anything is written.
  const bool swap = reversedOrder(byteOrder) && sizeof(T) > 1;
  // The vector is swapped in place and swapped back, whatever the write gave.
  if (swap) swapBytes();
  const size_t written = std::fwrite(m_data, sizeof(T), count, fout);
  // Must come before the result is checked, or a failed write would leave the caller's data
  // reversed: 0x1234 becomes 0x3412 for the write and 0x1234 again here.
  if (swap) swapBytes();
  if (written != count || std::ferror(fout) != 0) throw ErrorValue("vec<T>::fwriteRAW : error writing data");
  return true;
}

template <class T>
bool vec<T>::readRAW(std::string fileName, int byteOrder) {
  OpenFile file(fileName, "rb");
  if (file.get() == nullptr) throw ErrorValue("vec<T>::readRAW: failed to open file %s for reading", fileName.c_str());
  logDebug("reading vec from %s", fileName.c_str());
  // Bytes after the last element are ignored. The file is closed by its destructor, also when
  // freadRAW throws.
  return freadRAW(file.get(), byteOrder);
}

template <class T>
bool vec<T>::writeRAW(std::string fileName, int byteOrder) {
  // Opening empties an existing file before fwriteRAW checks the vector, so a refused write still
  // loses the old contents.
  OpenFile file(fileName, "wb");
  if (file.get() == nullptr)
    throw ErrorValue("vec<T>::writeRAW : failed to open file %s for writing", fileName.c_str());
  logDebug("writing vec to %s", fileName.c_str());
  fwriteRAW(file.get(), byteOrder);
  // Output is buffered, so a full disk may show up only when the file closes.
  if (!file.close()) throw ErrorValue("vec<T>::writeRAW : error writing %s", fileName.c_str());
  return true;
}

template <class T>
bool vec<T>::writeASCII(std::string fileName, bool withIndex, const char* format) {
  OpenFile file(fileName, "w");
  if (file.get() == nullptr) throw ErrorValue("failed to open file %s for writing", fileName.c_str());
  // A caller's format has to bring its own line feed, as the default one does.
  const char* elementFormat = format != nullptr ? format : defaultFormat();
  logDebug("writing vec from %s as ASCII", fileName.c_str());
  for (int32_t i = 0; i < m_length; ++i) {
    // The third element's line starts with 2 and three blanks.
    if (withIndex) std::fprintf(file.get(), "%ld   ", static_cast<long>(i));
    detail::printElement(file.get(), elementFormat, m_data[i]);
  }
  // Results of the single prints are not checked; the stream remembers an error and close()
  // reports it. An empty vector gives an empty file, where writeRAW throws.
  if (!file.close()) throw ErrorValue("vec<T>::writeASCII : error writing %s", fileName.c_str());
  return true;
}

// The method bodies are in this source file, so an element type needs a line below to link with
// them.
#define LUMORA_VEC_FILE(T)                          \
  template const char* vec<T>::defaultFormat();     \
  template bool vec<T>::freadRAW(FILE*, int);       \
  template bool vec<T>::fwriteRAW(FILE*, int);      \
  template bool vec<T>::readRAW(std::string, int);  \
  template bool vec<T>::writeRAW(std::string, int); \
  template bool vec<T>::writeASCII(std::string, bool, const char*);

LUMORA_VEC_FILE(unsigned char)
LUMORA_VEC_FILE(short)
LUMORA_VEC_FILE(unsigned short)
LUMORA_VEC_FILE(int)
LUMORA_VEC_FILE(unsigned int)
LUMORA_VEC_FILE(float)
LUMORA_VEC_FILE(double)
LUMORA_VEC_FILE(Imath::half)
LUMORA_VEC_FILE(long long)
LUMORA_VEC_FILE(unsigned long long)

}  // namespace Tobel
