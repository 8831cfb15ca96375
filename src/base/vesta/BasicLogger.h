#pragma once

#include "base/LogLevelSwitches.h"
#include "base/vesta/BasicLoggerOutput.h"
#include "base/vesta/VestaLogger.h"

#include <memory>
#include <mutex>
#include <vector>

namespace VestaLogging {

// The QuickTime layer's logger: five levels, owned outputs, messages cut to
// 511 characters, one lock held for the whole of each message.
class BasicLogger : public VestaLogger {
 public:
  static constexpr size_t kBufferSize = 512;

  BasicLogger();
  ~BasicLogger() override;

  [[gnu::format(printf, 3, 4)]] void log(int level, const char* format, ...) override;
  // Sets the switch in every output, then in the logger.
  void setLevelEnabled(int level, bool on) override;
  void setAllLevelsEnabled(bool on) override;
  bool isLevelEnabled(int level) const { return switches.isOn(level); }
  // Takes ownership; the output keeps its own switches. Null is ignored.
  virtual void addOutput(BasicLoggerOutput* output);

 private:
  LogLevelSwitches<kLevelCount> switches;
  std::vector<std::unique_ptr<BasicLoggerOutput>> outputs;
  std::mutex lock;
};

}  // namespace VestaLogging
