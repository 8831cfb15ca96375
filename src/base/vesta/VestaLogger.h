#pragma once

// The interface of the QuickTime movie layer's logger.
class VestaLogger {
 public:
  virtual ~VestaLogger() = default;
  [[gnu::format(printf, 3, 4)]] virtual void log(int level, const char* format, ...) = 0;
  virtual void setLevelEnabled(int level, bool on) = 0;
  virtual void setAllLevelsEnabled(bool on) = 0;
  virtual const char* name() const { return nullptr; }
};
