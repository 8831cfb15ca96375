#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

namespace LMR {

class LookModel;

// The look parameters the history keeps: the CDL (slope, offset and power
// per channel, saturation), the video look (black gamma, gamma, knee, video
// saturation, saturation by hue from red to magenta), the name of the user
// 3D LUT recorded in the look and the user 3D LUT in force (shared with the
// look model, null for the video look), so that stepping back takes a LUT
// load or removal back too.
struct LookSnapshot {
  static constexpr size_t kValueCount = 20;
  // The camera colour core's parameter id of each value, in value order.
  static const std::array<unsigned, kValueCount> kParameterIds;

  std::array<double, kValueCount> values{};
  std::string userLutName;
  std::shared_ptr<const std::vector<uint16_t>> userLut;
};

// The main window's in-memory look history: snapshots are only appended;
// stepping back and forth and toggling between the newest look and the one
// the user came from write a snapshot's values back into the look model.
// After every snapshot taken or restored, the model's unsaved mark follows
// the look's content.
// The Edit menu follows through menuItemEnabled ("mMenuItemUndo",
// "mMenuItemRedo", "mMenuItemToggle") and toggleTextChanged. Every step
// writes a trace line. A failing look-model call throws ErrorValue and ends
// the step where it was. GUI thread only.
class LookHistory {
 public:
  explicit LookHistory(LookModel& model, std::ostream& trace);
  ~LookHistory();

  static LookSnapshot read(LookModel& model);

  void append();
  void stepBackwards();
  void stepForwards();
  void toggle();
  // Marks in the look model which values of the snapshot at the position
  // (or the one before it) differ from the reference look; nothing when
  // there is no such snapshot.
  void markChangedParameters(bool previous);

  void setReferenceLook(const LookSnapshot& look) { mReferenceLook = look; }
  const LookSnapshot& getReferenceLook() const { return mReferenceLook; }
  const std::vector<LookSnapshot>& getSnapshots() const { return mSnapshots; }
  // The number of snapshots when past the newest one.
  size_t getPosition() const { return mPosition; }

  boost::signals2::signal<void(const std::string&, bool)> menuItemEnabled;
  boost::signals2::signal<void(const std::string&)> toggleTextChanged;

 private:
  void restore();
  void log(const char* text, bool withPosition);
  bool atEnd() const { return mPosition == mSnapshots.size(); }
  bool atNewest() const { return !mSnapshots.empty() && mPosition + 1 == mSnapshots.size(); }

  LookModel& mModel;
  std::ostream& mTrace;
  std::vector<LookSnapshot> mSnapshots;
  size_t mPosition = 0;
  size_t mToggleReturnPosition = 0;
  bool mToggledBack = false;
  LookSnapshot mReferenceLook;
};

}  // namespace LMR
