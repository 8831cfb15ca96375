/*
 * Turns the signal calls of a look model into a list of texts that tests can compare. The
 * constructor connects one slot per signal, and each slot appends to the shared events list at the
 * moment its signal fires, so list order is firing order. The slots hold a reference to that list,
 * and the scoped connections cut them off when the recorder goes. count() matches whole texts,
 * arguments included, while only() matches beginnings.
 */
#include "LookModelSignals.h"

#include <algorithm>

#include "app/look/LookModel.h"

namespace {

// The slot keeps the bare name pointer, so the name must outlive the connection; the string
// literals passed below do.
template <typename Signal>
boost::signals2::connection recordPlain(Signal& signal, std::vector<std::string>& events,
                                        const char* name) {
  return signal.connect([&events, name] { events.push_back(name); });
}

template <typename Signal>
boost::signals2::connection recordValue(Signal& signal, std::vector<std::string>& events,
                                        const char* name) {
  return signal.connect([&events, name](auto value) {
    std::string text = name;
    text += "(";
    if constexpr (std::is_same_v<decltype(value), bool>) {
      text += value ? "1" : "0";
    } else {
      // Appends text. A number would be taken as one character code here, which is why the id
      // further down goes through std::to_string.
      text += value;
    }
    events.push_back(text + ")");
  });
}

}  // namespace

// mConnections is declared after events, so it is destroyed first and no slot can write to a list
// that is already gone.
LookModelSignals::LookModelSignals(LMR::LookModel& m) {
  auto& e = events;
  mConnections.emplace_back(recordPlain(m.lookChanged, e, "lookChanged"));
  mConnections.emplace_back(recordPlain(m.derivedDataUpdated, e, "derivedDataUpdated"));
  mConnections.emplace_back(recordPlain(m.modifiedChanged, e, "modifiedChanged"));
  mConnections.emplace_back(recordPlain(m.cdlLutsChanged, e, "cdlLutsChanged"));
  mConnections.emplace_back(recordPlain(m.cdlMatrixChanged, e, "cdlMatrixChanged"));
  mConnections.emplace_back(recordPlain(m.lut3dChanged, e, "lut3dChanged"));
  mConnections.emplace_back(recordPlain(m.normalizationChanged, e, "normalizationChanged"));
  mConnections.emplace_back(recordValue(m.userLutModeChanged, e, "userLutModeChanged"));
  mConnections.emplace_back(recordValue(m.colorManagementChanged, e, "colorManagementChanged"));
  mConnections.emplace_back(recordPlain(m.lookReloaded, e, "lookReloaded"));
  mConnections.emplace_back(recordValue(m.lookNameChanged, e, "lookNameChanged"));
  mConnections.emplace_back(recordValue(m.messageBoxRequested, e, "messageBoxRequested"));
  mConnections.emplace_back(recordValue(m.cdlChangeMarker, e, "cdlChangeMarker"));
  mConnections.emplace_back(recordValue(m.videoChangeMarker, e, "videoChangeMarker"));
  mConnections.emplace_back(recordValue(m.userLutChangeMarker, e, "userLutChangeMarker"));
  mConnections.emplace_back(m.parameterChangeMarker.connect([&e](unsigned id, bool changed) {
    e.push_back("parameterChangeMarker(" + std::to_string(id) + "," + (changed ? "1" : "0") + ")");
  }));
  mConnections.emplace_back(recordPlain(m.parameterChanged, e, "parameterChanged"));
  mConnections.emplace_back(recordPlain(m.lookEdited, e, "lookEdited"));
  mConnections.emplace_back(recordPlain(m.userLutFileChanged, e, "userLutFileChanged"));
  mConnections.emplace_back(recordPlain(m.videoLookSelected, e, "videoLookSelected"));
  mConnections.emplace_back(recordValue(m.userLutLoaded, e, "userLutLoaded"));
  mConnections.emplace_back(recordValue(m.overlayMessageRequested, e, "overlayMessageRequested"));
  mConnections.emplace_back(recordValue(m.hdrLookRequested, e, "hdrLookRequested"));
}

int LookModelSignals::count(const std::string& event) const {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}

std::vector<std::string> LookModelSignals::only(const std::vector<std::string>& prefixes) const {
  std::vector<std::string> out;
  for (const std::string& event : events) {
    for (const std::string& prefix : prefixes) {
      if (event.rfind(prefix, 0) == 0) {
        out.push_back(event);
        // Without this an event matching two prefixes, such as "userLut" and "userLutLoaded",
        // would be listed twice.
        break;
      }
    }
  }
  return out;
}
