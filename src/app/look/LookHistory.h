#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "app/look/LookDescription.h"
#include "app/look/LookFileRef.h"
#include "colorcore/cores/cicLookParameterTable.h"

namespace LMR {

class LookModel;
struct LookFileState;

// The look parameters the history keeps (those the colour core's look table
// gives a history slot: the CDL and the video look), the name of the user
// 3D LUT recorded in the look and the user 3D LUT in force (shared with the
// look model, null for the video look), so that stepping back takes a LUT
// load or removal back too, and the look's target colour space, which a
// new look or a loaded one brings. A snapshot in the history also knows the file
// the look belonged to, so that stepping back across an open brings that
// file back with the values.
struct LookSnapshot {
  static constexpr size_t kValueCount = CameraImageCore::LookParameterTable::kHistoryCount;
  // The camera colour core's parameter id of each value, in value order.
  static constexpr std::array<unsigned, kValueCount> kParameterIds = CameraImageCore::LookParameterTable::historyIds();

  std::array<double, kValueCount> values{};
  std::string userLutName;
  std::shared_ptr<const std::vector<uint16_t>> userLut;
  std::string targetColorSpace;
  // The look file's fields that describe the look: a step back to a look
  // brings its bad-LUT flag and design data back with it.
  LookDescription description;
  std::shared_ptr<LookFileState> lookFile;
};

// A look file as the history knows it: which file, the bytes it held when
// this program last read or wrote it, and the look its changes are marked
// against. Shared by the snapshots of that file and kept up to date by its
// saves, so that a step back compares with what the file holds now.
struct LookFileState {
  LookFileRef file;
  std::vector<char> savedLook;
  LookSnapshot reference;
  // The look's note as last seen with it: a note is no step of the
  // history, but it belongs to its look.
  std::string note;
};

// The main window's in-memory look history: snapshots are only appended;
// stepping back and forth and toggling between the newest look and the one
// the user came from write a snapshot's values back into the look model.
// After every snapshot taken or restored, the model's unsaved mark follows
// the look's content, compared with the file the look belongs to.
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

  // Where the look's file is read and put back (the main menu's look file
  // name); unbound, the history knows no file names.
  void bindLookFile(std::function<LookFileRef()> read, std::function<void(const LookFileRef&)> restore);
  // The look was written to its file (or to one it had not, which it then
  // belongs to): the snapshots of that file go with it.
  void lookFileSaved();
  // The look's file was renamed from that path.
  void lookFileRenamed(const std::string& from);
  // Another look took the place of the current one (opened, started,
  // discarded): it is no longer the look of the current file.
  void lookReplaced() { mLookReplaced = true; }
  // The look, already in the history, was marked saved: its file record
  // takes what the file holds now.
  void refreshLookFile();

  void setReferenceLook(const LookSnapshot& look);
  const LookSnapshot& getReferenceLook() const { return mReferenceLook; }
  const std::vector<LookSnapshot>& getSnapshots() const { return mSnapshots; }
  // The number of snapshots when past the newest one.
  size_t getPosition() const { return mPosition; }

  boost::signals2::signal<void(const std::string&, bool)> menuItemEnabled;
  boost::signals2::signal<void(const std::string&)> toggleTextChanged;

 private:
  void restore();
  LookFileRef readLookFile() const;
  // The file of the look being appended: the current one while the look
  // still belongs to it (or to the same path), else a new one.
  std::shared_ptr<LookFileState> noteLookFile(const LookSnapshot& look);
  bool continuesUntitledLook(const LookFileRef& file, const LookSnapshot& look) const;
  // The look on screen still belongs to the current file record: nothing
  // replaced it, and its file was not changed but by a save or rename.
  bool stillCurrentLookFile(const LookFileRef& file) const;
  // The current file record takes the look's file as it is now.
  void takeLookFile(LookFileRef file);
  void startLookFile();
  void restoreLookFile(const std::shared_ptr<LookFileState>& state);
  // Other opens of the same file learn what it holds now.
  void shareWithSamePath();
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
  std::function<LookFileRef()> mReadLookFile;
  std::function<void(const LookFileRef&)> mRestoreLookFile;
  std::shared_ptr<LookFileState> mLookFile;
  std::vector<std::shared_ptr<LookFileState>> mLookFiles;
  bool mLookReplaced = false;
};

}  // namespace LMR
