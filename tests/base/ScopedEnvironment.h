/*
 * Changes go through remember, which stores a variable's earlier value, or nullopt if it had none,
 * and the destructor walks that map to undo them.
 */
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

// Sets or clears environment variables for the length of a test and puts the
// previous values back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  void set(const std::string& name, const std::string& value) {
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    unsetenv(name.c_str());
  }

 private:
  void remember(const std::string& name) {
    // The first call for a name decides: after setting A to 1 and then to 2, the value from before
    // both is still the one kept.
    if (saved.count(name) != 0) return;
    const char* value = std::getenv(name.c_str());
    saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }

  std::map<std::string, std::optional<std::string>> saved;
};
