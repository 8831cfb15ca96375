#include "gui/Settings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "base/ErrorValue.h"
#include "base/Folders.h"
#include "base/LogFrontEnds.h"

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
void keepUnreadableFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::file_size(path, error) == 0 || error) return;
  const std::string kept = path + ".unreadable";
  std::filesystem::rename(path, kept, error);
  if (error) {
    std::cerr << "Cannot keep the unreadable settings file as '" << kept << "': " << error.message() << std::endl;
  } else {
    std::cerr << "The unreadable settings file is kept as '" << kept << "'." << std::endl;
  }
}

}  // namespace

Settings::Settings(const std::string& applicationName)
    : mApplicationName(applicationName), mDirectory(homeDirectory() + "/"), mTree(std::make_unique<ptree>()) {
  std::printf("Using settings from '%s'.\n", getFilePath().c_str());
  std::fflush(stdout);
  load();
}

Settings::~Settings() { save(); }

std::string Settings::getFilePath() const { return mDirectory + "com.kova." + mApplicationName + ".config"; }

void Settings::load() {
  ptree file;
  try {
    // Text is read as written: leading, trailing and repeated blanks are part
    // of values such as folder names.
    boost::property_tree::read_xml(getFilePath(), file);
  } catch (const boost::property_tree::xml_parser_error& error) {
    std::cerr << "Failed to load settings: " << error.what() << std::endl;
    keepUnreadableFile(getFilePath());
    return;
  }
  if (file.empty()) {
    std::cerr << "Failed to load settings: " << getFilePath() << ": no XML element found" << std::endl;
    keepUnreadableFile(getFilePath());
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
  // Written beside the file and renamed over it, so a failed or interrupted
  // save never leaves a truncated settings file behind.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  ErrorValue result;
  try {
    ptree file;
    file.add_child(kRootElement, *mTree);
    boost::property_tree::write_xml(temporary, file, std::locale::classic(),
                                    boost::property_tree::xml_writer_make_settings<std::string>(' ', 4, "utf-8"));
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) result.set("Cannot replace '%s': %s", path.c_str(), error.message().c_str());
  } catch (const boost::property_tree::xml_parser_error& error) {
    result.set("%s", error.what());
  }
  if (result.isError) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    std::cerr << "Faild to save settings: " << result.message << std::endl;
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
