// Reading 1D LUT files by name: the binary and text layouts, XML LUT files
// (the LUT text in a `lut` element three levels below the root) and the
// tone-map table of a camera look file (root element `kovcam`), directly from
// disk or through the cache of the element type.

#include <tinyxml.h>

#include <boost/algorithm/string/predicate.hpp>

#include <exception>
#include <istream>
#include <sstream>
#include <type_traits>

#include "base/LogFrontEnds.h"
#include "base/XmlNesting.h"
#include "luts/CachedLutFile.h"
#include "luts/KLlut.h"
#include "luts/KLlutInstances.h"
#include "luts/LutFileLimits.h"
#include "luts/LutTextScanner.h"
#include "luts/WholeFile.h"

namespace {

constexpr int kLookFile = 5;
// The largest tone map a look file may declare: 16-bit codes, RGBA. Shapes
// counted in the text itself are bounded by the file's size.
constexpr int kMaxLookDepth = 65536;
constexpr int kMaxLookChannels = 4;

// The LUT text of a file and how it is laid out.
struct LutSource {
  std::string data;
  bool binary = false;
  bool indexed = true;
  bool look = false;
  int rows = 0;
  int cols = 0;
};

// A failure while finding the data; `prefixed` failures get the file name in
// front when they are returned.
struct SourceFailure {
  ErrorValue error;
  bool prefixed = false;
};

// The largest file that can hold the LUT: a binary file its table, a text
// file (an XML file around the text too) a line an entry and the margin of
// other lines.
struct SizeLimits {
  int64_t binary = 0;
  int64_t text = 0;
};

// A file larger than its kind can hold is refused before a byte of it is
// read, by the parser or the loader. A file whose size cannot be learnt is
// left to them to report.
bool withinLimit(const std::string& fileName, int64_t largest, SourceFailure& failure) {
  const int64_t size = WholeFile::sizeAbove(fileName, largest);
  if (size < 0) return true;
  failure.prefixed = true;
  failure.error = ErrorValue("file is too large (%lld bytes), where such a lut holds at most %lld bytes",
                             static_cast<long long>(size), static_cast<long long>(largest));
  return false;
}

// Too deeply nested a document counts as one the parser refused.
bool loadXml(TiXmlDocument& doc, const std::string& fileName) {
  return XmlNesting::isShallow(XmlNesting::tinyXmlFileDepth(fileName)) &&
         doc.LoadFile(fileName.c_str(), TIXML_DEFAULT_ENCODING);
}

const TiXmlElement* findLutElement(const TiXmlDocument& doc) {
  const TiXmlElement* root = doc.RootElement();
  const TiXmlElement* first = root == nullptr ? nullptr : root->FirstChildElement();
  const TiXmlElement* second = first == nullptr ? nullptr : first->FirstChildElement();
  return second == nullptr ? nullptr : second->FirstChildElement("lut");
}

// The text of the XML LUT file's `lut` element, which must be its first child.
bool xmlLutText(const TiXmlDocument& doc, const std::string& fileName, std::string& data, SourceFailure& failure) {
  const TiXmlElement* lut = findLutElement(doc);
  if (lut == nullptr) {
    logError("KLlut<T>::readFileFromDisk: Could not find lut element in XML file \"%s\".", fileName.c_str());
    failure.error = ErrorValue("Could not find lut in file \"%s\".", fileName.c_str());
    return false;
  }
  const TiXmlNode* first = lut->FirstChild();
  if (first == nullptr || first->ToText() == nullptr) {
    logError("KLlut<T>::readFileFromDisk: The lut element in XML file \"%s\" holds no text.", fileName.c_str());
    failure.error = ErrorValue("The lut element in file \"%s\" holds no text.", fileName.c_str());
    return false;
  }
  data = first->ToText()->Value();
  return true;
}

bool lookAttribute(const TiXmlElement* table, const char* name, const std::string& fileName, int& value,
                   SourceFailure& failure) {
  int result = table->QueryIntAttribute(name, &value);
  if (result == TIXML_SUCCESS) return true;
  const char* why = result == TIXML_WRONG_TYPE ? "value is not an integer" : "attribute is missing";
  logError(
      "KLlut<T>::readFileFromDisk: Could not read attribute %s of ToneMapLut element in Look XML file \"%s\" : %s.",
      name, fileName.c_str(), why);
  failure.error = ErrorValue("Could not read attribute %s of ToneMapLut element in Look XML file \"%s\" : %s.", name,
                             fileName.c_str(), why);
  return false;
}

bool lookTable(const TiXmlDocument& doc, const std::string& fileName, LutSource& source, SourceFailure& failure) {
  const TiXmlElement* kovcam = doc.FirstChildElement("kovcam");
  const TiXmlElement* table = kovcam == nullptr ? nullptr : kovcam->FirstChildElement("ToneMapLut");
  if (table == nullptr) {
    logError("KLlut<T>::readFileFromDisk: Could not find kovcam.ToneMapLut element in Look XML file \"%s\".",
             fileName.c_str());
    failure.error = ErrorValue(" Could not find ToneMapLut element in Look XML fil \"%s\".", fileName.c_str());
    return false;
  }
  if (!lookAttribute(table, "rows", fileName, source.rows, failure) ||
      !lookAttribute(table, "cols", fileName, source.cols, failure)) {
    return false;
  }
  for (const TiXmlNode* child = table->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->ToComment() != nullptr) continue;
    if (child->ToText() == nullptr) {
      logError("KLlut<T>::readFileFromDisk: Could not parse look data");
      failure.error = ErrorValue("KLlut<T>::readFileFromDisk: Could not parse look data");
      return false;
    }
    source.data += ' ';
    source.data += child->ToText()->Value();
  }
  source.look = true;
  source.indexed = false;
  return true;
}

bool plainFile(const std::string& fileName, LutSource& source, SourceFailure& failure) {
  int64_t length = 0;
  WholeFile::Result loaded = WholeFile::load(fileName, source.binary, source.data, length);
  failure.prefixed = true;
  switch (loaded) {
    case WholeFile::Loaded:
      if (length >= 1) return true;
      failure.error = ErrorValue("file is empty");
      return false;
    case WholeFile::CannotOpen:
      logError("KLlut<T>::readFileFromDisk: Could not open file \"%s\".", fileName.c_str());
      failure.prefixed = false;
      failure.error = ErrorValue("Could not open file \"%s\".", fileName.c_str());
      return false;
    case WholeFile::SeekFailed:
      failure.error = ErrorValue("failed to seek to end of stream");
      return false;
    case WholeFile::RewindFailed:
      failure.error = ErrorValue("failed to rewind to begin of stream");
      return false;
    case WholeFile::TooLarge:
      failure.error = ErrorValue("file is too large (%lld bytes)", static_cast<long long>(length));
      return false;
    case WholeFile::ReadFailed:
      failure.error = ErrorValue("failed to read file (read only %ld bytes of %ld",
                                 static_cast<long>(source.data.size()), static_cast<long>(length));
      return false;
  }
  return false;
}

// Steps up to the data: the layout chosen from the file type, the name and the
// content, and the LUT text or bytes loaded.
bool findSource(const std::string& fileName, int fileType, const SizeLimits& limits, LutSource& source,
                SourceFailure& failure) {
  source.binary = fileType == 2;
  source.indexed = fileType != 1;
  if (fileType == 3) {
    source.binary =
        boost::algorithm::iends_with(fileName, ".binlut") || boost::algorithm::iends_with(fileName, ".rawlut");
  }
  if (!withinLimit(fileName, source.binary ? limits.binary : limits.text, failure)) return false;
  if (fileType == 3) {
    if (source.binary) return plainFile(fileName, source, failure);
    TiXmlDocument doc;
    if (!loadXml(doc, fileName)) return plainFile(fileName, source, failure);
    const TiXmlElement* root = doc.RootElement();
    if (root != nullptr && root->ValueStr() == "kovcam") return lookTable(doc, fileName, source, failure);
    return xmlLutText(doc, fileName, source.data, failure);
  }
  if (fileType == 4) {
    TiXmlDocument doc;
    if (!loadXml(doc, fileName)) {
      logError("KLlut<T>::readFileFromDisk: Could not open file \"%s\".", fileName.c_str());
      failure.error = ErrorValue("Could not load file \"%s\".", fileName.c_str());
      return false;
    }
    return xmlLutText(doc, fileName, source.data, failure);
  }
  return plainFile(fileName, source, failure);
}

ErrorValue withFilePrefix(ErrorValue error, const std::string& fileName) {
  return error.append("reading lut file '%s' failed: ", fileName.c_str());
}

}  // namespace

template <typename T>
ErrorValue KLlut<T>::readFile(const std::string& fileName, int fileType, int cacheMode, bool autoAdjust) {
  if (cacheMode == 0) {
    logDebug("KLlut<T>::readFile: Reading lut '%s' from disk.", fileName.c_str());
    return readFileFromDisk(fileName, fileType, autoAdjust);
  }
  if (cacheMode != 1) {
    logError("KLlut<T>::readFile: internal error. Invalid cache mode %d.", cacheMode);
    return ErrorValue("KLlut<T>::readFile: system error.");
  }
  if (!isCacheEnabled()) {
    logDebug("KLlut<T>::readFile: Reading lut '%s' from disk since cache is disabled.", fileName.c_str());
    return readFileFromDisk(fileName, fileType, autoAdjust);
  }
  logDebug("KLlut<T>::readFile: Requesting lut '%s' from cache.", fileName.c_str());
  if constexpr (std::is_same_v<T, unsigned short> || std::is_same_v<T, unsigned int> || std::is_same_v<T, float>) {
    if (copyCachedLutFile(this, fileName, autoAdjust)) return ErrorValue();
    logError("KLlut<T>::readFile: Cannot read lut '%s'.", fileName.c_str());
    return ErrorValue("KLlut<T>::readFile: Cannot read lut '%s'.", fileName.c_str());
  } else {
    return ErrorValue("KLlut<T>::readFile: unsupported data type for the Lut.");
  }
}

template <typename T>
ErrorValue KLlut<T>::readFileFromDisk(const std::string& fileName, int fileType, bool autoAdjust) {
  if (fileType < 0 || fileType >= kLookFile) {
    return ErrorValue("KLlut<T>::readFileFromDisk: internal error: invalid lut file type %d", fileType);
  }
  try {
    SizeLimits limits;
    limits.binary = LutFileLimits::binaryTableBytes(static_cast<int64_t>(m_numChan) * m_depth, sizeof(T));
    limits.text = LutFileLimits::largest1dTextFile(autoAdjust ? LutFileLimits::kLargest1dDepth : m_depth);
    LutSource source;
    SourceFailure failure;
    if (!findSource(fileName, fileType, limits, source, failure)) {
      return failure.prefixed ? withFilePrefix(failure.error, fileName) : failure.error;
    }
    const uint64_t textSize = source.data.size();
    std::istringstream in(std::move(source.data));
    if (autoAdjust) {
      if (source.binary) return withFilePrefix(ErrorValue("auto-adjusting not supported for binary luts"), fileName);
      int channels = source.cols;
      int depth = source.rows;
      if (!source.look) {
        analyzeLutData(channels, depth, in, source.indexed);
        in.clear();
        in.seekg(0);
      }
      // Every value of a text LUT takes a character and a separator (the last
      // may end the text): a shape the text cannot hold is refused before it
      // is allocated, as blank lines counted as entries could ask for gigabytes.
      const bool tooLarge =
          source.look ? (depth > kMaxLookDepth || channels > kMaxLookChannels)
                      : (depth > 0 && channels > 0 && static_cast<uint64_t>(channels) * depth > (textSize + 1) / 2);
      if (depth < 1 || channels < 1 || tooLarge) {
        return withFilePrefix(ErrorValue("invalid lut file (depth=%d numChan=%d)", depth, channels), fileName);
      }
      ErrorValue resized = resize(channels, depth);
      if (resized.isError) return withFilePrefix(resized, fileName);
    }
    ErrorValue result = readFromStream(in, source.binary, source.indexed);
    if (result.isError) {
      logError("Error reading \"%s\" : %s.", fileName.c_str(), result.message.c_str());
      return withFilePrefix(result, fileName);
    }
    return ErrorValue();
  } catch (const std::exception& e) {
    return ErrorValue("reading lut file '%s' failed: %s", fileName.c_str(), *e.what() ? e.what() : "Unknown exception");
  }
}

template <typename T>
ErrorValue KLlut<T>::analyzeLutData(int& channels, int& depth, std::istream& in, bool indexed) {
  channels = 0;
  depth = 0;
  int lines = 0;
  int words = 0;
  char line[2048];
  while (!in.eof()) {
    // Only lines that end with a line feed count: the text of an XML element
    // condensed into one line must not pass for a table of one entry.
    if (!in.getline(line, sizeof line) || in.eof()) break;
    if (lines > 0) {
      ++lines;
      continue;
    }
    LutTextScanner scan(line);
    scan.skipSpace();
    if (scan.atEnd() || *scan.position() == '#') continue;
    words = static_cast<int>(scan.countWords());
    lines = 1;
  }
  depth = lines;
  channels = indexed ? words - 1 : words;
  return ErrorValue();
}

template <typename T>
ErrorValue KLlut<T>::analyzeLutData(int& channels, int& depth, const std::string& text, bool indexed) {
  std::istringstream in(text);
  return analyzeLutData(channels, depth, in, indexed);
}

template <typename T>
ErrorValue KLlut<T>::analyzeLutData(int& channels, int& depth, const char* data, int length, bool indexed) {
  std::istringstream in(std::string(data, length > 0 ? static_cast<size_t>(length) : 0));
  return analyzeLutData(channels, depth, in, indexed);
}

template <typename T>
ErrorValue KLlut<T>::analyzeLutFile(int& channels, int& depth, std::string fileName, bool indexed) {
  std::string data;
  TiXmlDocument doc;
  if (loadXml(doc, fileName)) {
    SourceFailure failure;
    if (!xmlLutText(doc, fileName, data, failure)) return failure.error;
  } else {
    int64_t length = 0;
    if (WholeFile::load(fileName, false, data, length) != WholeFile::Loaded) {
      return ErrorValue("failed to open lut file '%s'", fileName.c_str())
          .append("failed to analyze lut file '%s'", fileName.c_str());
    }
  }
  return analyzeLutData(channels, depth, data, indexed);
}

#define KLLUT_INSTANTIATE_FILE(T)                                                     \
  template ErrorValue KLlut<T>::readFile(const std::string&, int, int, bool);         \
  template ErrorValue KLlut<T>::readFileFromDisk(const std::string&, int, bool);      \
  template ErrorValue KLlut<T>::analyzeLutData(int&, int&, std::istream&, bool);      \
  template ErrorValue KLlut<T>::analyzeLutData(int&, int&, const std::string&, bool); \
  template ErrorValue KLlut<T>::analyzeLutData(int&, int&, const char*, int, bool);   \
  template ErrorValue KLlut<T>::analyzeLutFile(int&, int&, std::string, bool);

KLLUT_FOR_EACH_TYPE(KLLUT_INSTANTIATE_FILE)
