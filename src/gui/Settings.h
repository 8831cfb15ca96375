#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <boost/property_tree/ptree_fwd.hpp>

class ErrorValue;

namespace Gui {

// The per-user preferences: a tree of text values under dotted keys
// ("MainWindow.x"), read from $HOME/com.kova.<application>.config when made
// and written back by save and by the destructor. Getters never store their
// default. Every operation takes the store's mutex, so any thread may use it.
class Settings {
 public:
  explicit Settings(const std::string& applicationName);
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  virtual ~Settings();

  // Writes the whole tree; a failure comes back as an error value.
  ErrorValue save();
  std::string getFilePath() const;

  int getInt(const std::string& key, const int& defaultValue);
  unsigned int getUnsigned(const std::string& key, const unsigned int& defaultValue);
  float getFloat(const std::string& key, const float& defaultValue);
  double getDouble(const std::string& key, const double& defaultValue);
  bool getBool(const std::string& key, const bool& defaultValue);
  std::string getString(const std::string& key, const std::string& defaultValue);

  ErrorValue setInt(const std::string& key, const int& value);
  ErrorValue setUnsigned(const std::string& key, const unsigned int& value);
  ErrorValue setFloat(const std::string& key, const float& value);
  ErrorValue setDouble(const std::string& key, const double& value);
  ErrorValue setBool(const std::string& key, const bool& value);
  ErrorValue setString(const std::string& key, const std::string& value);

 private:
  template <typename T>
  T getValue(const std::string& key, const T& defaultValue);
  template <typename T>
  ErrorValue setValue(const std::string& key, const T& value);
  void load();

  const std::string mApplicationName;
  const std::string mDirectory;
  std::mutex mMutex;
  std::unique_ptr<boost::property_tree::ptree> mTree;
};

}  // namespace Gui
