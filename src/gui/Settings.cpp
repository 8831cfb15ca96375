#include "gui/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "base/ErrorValue.h"
#include "base/Folders.h"
#include "base/FreeName.h"
#include "base/LogFrontEnds.h"
#include "base/SafeFileWriter.h"
#include "base/XmlNesting.h"

namespace Gui {

namespace {

using boost::property_tree::ptree;

// The file holds the keys under this one root element, so that it is a
// well-formed XML document.
constexpr const char* kRootElement = "Settings";

ptree::path_type keyPath(const std::string& key) { return ptree::path_type(key, '.'); }

// Numbers are written and read in the classic locale: a file must read back
// the same whatever locale the process runs in.
template <typename T>
std::string toText(const T& value) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  if constexpr (std::is_same_v<T, float>) stream.precision(9);
  if constexpr (std::is_same_v<T, double>) stream.precision(17);
  stream << value;
  return stream.str();
}

template <typename T>
bool fromText(const std::string& text, T& value) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  stream >> value;
  if (stream.fail()) return false;
  stream >> std::ws;
  return stream.eof();
}

template <>
std::string toText<bool>(const bool& value) {
  return value ? "true" : "false";
}

template <>
bool fromText<bool>(const std::string& text, bool& value) {
  std::string trimmed = text;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
  if (trimmed == "1" || trimmed == "true") {
    value = true;
    return true;
  }
  if (trimmed == "0" || trimmed == "false") {
    value = false;
    return true;
  }
  return false;
}

template <>
bool fromText<unsigned int>(const std::string& text, unsigned int& value) {
  // A minus sign must not wrap around into a large unsigned value.
  if (text.find('-') != std::string::npos) return false;
  unsigned long long wide = 0;
  if (!fromText<unsigned long long>(text, wide) || wide > 0xFFFFFFFFull) return false;
  value = static_cast<unsigned int>(wide);
  return true;
}

// The store writes a few hundred bytes: about ten keys for the window's
// place, three folders and files, the colour space. Even with each path as
// long as a path can be (4096 bytes), no file it writes reaches 16 KB. A
// larger file is none of ours, and reading and parsing it would cost many
// times its size in memory and time at every start.
constexpr std::uintmax_t kLargestSettingsFile = 256 * 1024;

// The size of a file larger than any settings file, learnt without reading it;
// 0 for any other file.
std::uintmax_t sizeAboveLargest(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size > kLargestSettingsFile ? size : 0;
}

// Reads at most one byte more than the largest settings file, so that a file
// that grew since its size was checked is never read whole either.
bool readWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    text.resize(kLargestSettingsFile + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
  } catch (const std::ios_base::failure&) {
    // A read error (a folder in the file's place) throws from the stream buffer.
    return false;
  }
  return !in.bad();
}

bool isBlank(unsigned char c) { return std::isspace(c) != 0; }

// Around child elements (and comments), blanks are the writer's indentation,
// not part of a value: kept, every save would indent them again and the file
// would grow with each start of the program. Leaf values keep their blanks.
void dropIndentation(ptree& node) {
  bool hasElements = false;
  for (auto& child : node) {
    if (child.first != "<xmlattr>") hasElements = true;
    dropIndentation(child.second);
  }
  if (!hasElements) return;
  std::string& text = node.data();
  auto first = std::find_if_not(text.begin(), text.end(), isBlank);
  auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
  text = first < last ? std::string(first, last) : std::string();
}

// A settings file that cannot be read would be overwritten by the next save:
// it is moved aside first, so that what the user had can still be mended.
// Each such file keeps a name of its own: a copy kept at an earlier start is
// never replaced.
void keepUnreadableFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::file_size(path, error) == 0 || error) return;
  const std::string wanted = path + ".unreadable";
  std::string kept;
  const int failed = moveToFreeName(
      path, [&wanted](unsigned n) { return copyName(wanted, n); }, kept);
  if (failed != 0) {
    logWarning("Cannot keep the unreadable settings file as '%s': %s", wanted.c_str(),
               std::system_category().message(failed).c_str());
  } else {
    logWarning("The unreadable settings file is kept as '%s'.", kept.c_str());
  }
}

}  // namespace

Settings::Settings(const std::string& applicationName)
    : mApplicationName(applicationName), mDirectory(homeDirectory() + "/"), mTree(std::make_unique<ptree>()) {
  logMessage("Using settings from '%s'.", getFilePath().c_str());
  load();
}

Settings::~Settings() { save(); }

std::string Settings::getFilePath() const { return mDirectory + "com.kova." + mApplicationName + ".config"; }

void Settings::load() {
  const std::string path = getFilePath();
  if (const std::uintmax_t size = sizeAboveLargest(path); size != 0) {
    logWarning("Failed to load settings: %s: %ju bytes, where a settings file holds at most %ju", path.c_str(), size,
               kLargestSettingsFile);
    keepUnreadableFile(path);
    return;
  }
  std::string text;
  if (!readWholeFile(path, text)) {
    // The first start has no file yet: that is no fault.
    std::error_code missing;
    if (std::filesystem::exists(path, missing)) {
      logWarning("Failed to load settings: %s: cannot open file", path.c_str());
    } else {
      logMessage("Failed to load settings: %s: cannot open file", path.c_str());
    }
    return;
  }
  if (text.size() > kLargestSettingsFile) {
    logWarning("Failed to load settings: %s: more than %ju bytes, where a settings file holds at most %ju",
               path.c_str(), kLargestSettingsFile, kLargestSettingsFile);
    keepUnreadableFile(path);
    return;
  }
  // The reader recurses once per level of nesting: a deep file would
  // overflow the stack, so it is refused like any unreadable one.
  if (!XmlNesting::isShallow(XmlNesting::propertyTreeDepth(text))) {
    logWarning("Failed to load settings: %s: %s", path.c_str(), XmlNesting::tooDeep().c_str());
    keepUnreadableFile(path);
    return;
  }
  ptree file;
  try {
    // Text is read as written: leading, trailing and repeated blanks are part
    // of values such as folder names.
    std::istringstream stream(text);
    boost::property_tree::read_xml(stream, file);
  } catch (const boost::property_tree::xml_parser_error& error) {
    logWarning("Failed to load settings: %s(%lu): %s", path.c_str(), error.line(), error.message().c_str());
    keepUnreadableFile(path);
    return;
  }
  if (file.empty()) {
    logWarning("Failed to load settings: %s: no XML element found", path.c_str());
    keepUnreadableFile(path);
    return;
  }
  dropIndentation(file);
  auto root = file.find(kRootElement);
  if (root != file.not_found() && file.size() == 1) {
    *mTree = root->second;
  } else {
    *mTree = file;
  }
}

ErrorValue Settings::save() {
  std::lock_guard<std::mutex> lock(mMutex);
  const std::string path = getFilePath();
  // The old file is replaced only once the new one is completely on disk, so
  // a full disk or an interrupted save never costs the user's settings.
  ErrorValue result;
  try {
    ptree file;
    file.add_child(kRootElement, *mTree);
    SafeFileWriter writer(path);
    result = writer.open();
    if (!result.isError) {
      writer.stream().imbue(std::locale::classic());
      boost::property_tree::write_xml(writer.stream(), file,
                                      boost::property_tree::xml_writer_make_settings<std::string>(' ', 4, "utf-8"));
      result = writer.commit();
    }
  } catch (const boost::property_tree::xml_parser_error& error) {
    result.set("%s", error.what());
  }
  if (result.isError) {
    logError("Failed to save settings: %s", result.message.c_str());
    result.append("Failed to save settings to '%s'.", path.c_str());
  }
  return result;
}

template <typename T>
T Settings::getValue(const std::string& key, const T& defaultValue) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto node = mTree->get_child_optional(keyPath(key));
  if (!node) return defaultValue;
  T value;
  if (!fromText(node->data(), value)) {
    logWarning("Setting %s holds '%s', which is not of the expected type; using the default.", key.c_str(),
               node->data().c_str());
    return defaultValue;
  }
  return value;
}

template <typename T>
ErrorValue Settings::setValue(const std::string& key, const T& value) {
  ErrorValue result;
  std::lock_guard<std::mutex> lock(mMutex);
  try {
    mTree->put(keyPath(key), toText(value));
  } catch (const boost::property_tree::ptree_error&) {
    result.set("Failed to set value for key %s", key.c_str());
  }
  return result;
}

int Settings::getInt(const std::string& key, const int& defaultValue) { return getValue(key, defaultValue); }
unsigned int Settings::getUnsigned(const std::string& key, const unsigned int& defaultValue) {
  return getValue(key, defaultValue);
}
float Settings::getFloat(const std::string& key, const float& defaultValue) { return getValue(key, defaultValue); }
double Settings::getDouble(const std::string& key, const double& defaultValue) {
  return getValue(key, defaultValue);
}
bool Settings::getBool(const std::string& key, const bool& defaultValue) { return getValue(key, defaultValue); }

std::string Settings::getString(const std::string& key, const std::string& defaultValue) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto node = mTree->get_child_optional(keyPath(key));
  return node ? node->data() : defaultValue;
}

ErrorValue Settings::setInt(const std::string& key, const int& value) { return setValue(key, value); }
ErrorValue Settings::setUnsigned(const std::string& key, const unsigned int& value) { return setValue(key, value); }
ErrorValue Settings::setFloat(const std::string& key, const float& value) { return setValue(key, value); }
ErrorValue Settings::setDouble(const std::string& key, const double& value) { return setValue(key, value); }
ErrorValue Settings::setBool(const std::string& key, const bool& value) { return setValue(key, value); }
ErrorValue Settings::setString(const std::string& key, const std::string& value) { return setValue(key, value); }

}  // namespace Gui
