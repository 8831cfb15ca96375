#pragma once

#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

namespace LMR {
class LookModel;
}

// Records every announcement of a look model, in order, as short texts:
// "lookChanged", "parameterChangeMarker(3012,1)", "userLutModeChanged(1)".
class LookModelSignals {
 public:
  explicit LookModelSignals(LMR::LookModel& model);

  std::vector<std::string> events;

  void clear() { events.clear(); }
  int count(const std::string& event) const;
  // The recorded events that start with one of the prefixes, in order.
  std::vector<std::string> only(const std::vector<std::string>& prefixes) const;

 private:
  std::vector<boost::signals2::scoped_connection> mConnections;
};
