#include "app/look/LookHistory.h"

#include <algorithm>
#include <ostream>

#include "app/look/LookModel.h"

namespace LMR {

namespace {

namespace Table = CameraImageCore::LookParameterTable;

const char kUndo[] = "mMenuItemUndo";
const char kRedo[] = "mMenuItemRedo";
const char kToggle[] = "mMenuItemToggle";

// The history's parameters in slot order, each with its table row.
std::array<const CameraImageCore::LookParameterRow*, LookSnapshot::kValueCount> rowsBySlot() {
  std::array<const CameraImageCore::LookParameterRow*, LookSnapshot::kValueCount> rows{};
  for (const CameraImageCore::LookParameterRow& row : Table::kRows) {
    if (Table::inHistory(row)) rows[static_cast<size_t>(row.historySlot)] = &row;
  }
  return rows;
}

// How many slots from this one the model sets as one edit: a colour triple
// together, any other value alone.
size_t editLength(const CameraImageCore::LookParameterRow& row) { return row.channel == 0 ? 3 : 1; }

bool sameLook(const LookSnapshot& a, const LookSnapshot& b) {
  return a.values == b.values && a.userLutName == b.userLutName && a.userLut == b.userLut &&
         a.targetColorSpace == b.targetColorSpace && a.description == b.description;
}

bool untitled(const LookFileRef& file) {
  return file.path.empty() && file.clipLookName.empty() && file.builtInPath.empty();
}

}  // namespace

LookHistory::LookHistory(LookModel& model, std::ostream& trace) : mModel(model), mTrace(trace) {}

LookHistory::~LookHistory() = default;

LookSnapshot LookHistory::read(LookModel& model) {
  LookSnapshot look;
  for (size_t i = 0; i < LookSnapshot::kValueCount; ++i) {
    look.values[i] = model.getLookParameter(LookSnapshot::kParameterIds[i]);
  }
  model.getLookFileLutName(look.userLutName);
  look.userLut = model.getUserLutTable();
  look.targetColorSpace = model.getTargetColorSpaceName();
  look.description = model.getLookDescription();
  return look;
}

void LookHistory::log(const char* text, bool withPosition) {
  mTrace << text;
  if (withPosition) mTrace << mPosition;
  mTrace << '\n' << std::flush;
}

void LookHistory::bindLookFile(std::function<LookFileRef()> read, std::function<void(const LookFileRef&)> restore) {
  mReadLookFile = std::move(read);
  mRestoreLookFile = std::move(restore);
}

LookFileRef LookHistory::readLookFile() const { return mReadLookFile ? mReadLookFile() : LookFileRef{}; }

void LookHistory::setReferenceLook(const LookSnapshot& look) {
  mReferenceLook = look;
  mReferenceLook.lookFile.reset();
}

void LookHistory::startLookFile() {
  mLookReplaced = false;
  mLookFile = std::make_shared<LookFileState>();
  mLookFile->reference = mReferenceLook;
  mLookFiles.push_back(mLookFile);
}

bool LookHistory::stillCurrentLookFile(const LookFileRef& file) const {
  return mLookFile && !mLookReplaced && mLookFile->file.path == file.path &&
         mLookFile->file.clipLookName == file.clipLookName && mLookFile->file.builtInPath == file.builtInPath;
}

void LookHistory::takeLookFile(LookFileRef file) {
  mLookFile->file = std::move(file);
  mLookFile->savedLook = mModel.getSavedLookData();
  mLookFile->note = mModel.getLookNoteField();
  shareWithSamePath();
}

// A look that still belongs to the current record stays with it; a look
// opened or started begins a record of its own.
std::shared_ptr<LookFileState> LookHistory::noteLookFile(const LookSnapshot& look) {
  LookFileRef file = readLookFile();
  if (!stillCurrentLookFile(file) && !continuesUntitledLook(file, look)) startLookFile();
  mLookReplaced = false;
  mLookFile->reference = mReferenceLook;
  takeLookFile(std::move(file));
  return mLookFile;
}

// An untitled look that another untitled look alike took the place of before
// any step of its own changed it (the new look the program starts with, a
// still's fresh look over it) is the same look to the user: a save names both.
bool LookHistory::continuesUntitledLook(const LookFileRef& file, const LookSnapshot& look) const {
  if (!mLookFile || !untitled(mLookFile->file) || !untitled(file)) return false;
  return std::all_of(mSnapshots.begin(), mSnapshots.end(),
                     [&](const LookSnapshot& step) { return step.lookFile != mLookFile || sameLook(step, look); });
}

void LookHistory::refreshLookFile() {
  LookFileRef file = readLookFile();
  if (stillCurrentLookFile(file)) takeLookFile(std::move(file));
}

// A look without a file takes the one it was saved to; a look saved to
// another file leaves its own file's snapshots with that file, which still
// holds what it held.
void LookHistory::lookFileSaved() {
  LookFileRef file = readLookFile();
  if (!mLookFile || mLookReplaced || (!mLookFile->file.path.empty() && mLookFile->file.path != file.path)) {
    startLookFile();
  }
  takeLookFile(std::move(file));
}

void LookHistory::lookFileRenamed(const std::string& from) {
  const LookFileRef file = readLookFile();
  for (const std::shared_ptr<LookFileState>& state : mLookFiles) {
    if (from.empty() || state->file.path != from) continue;
    state->file.path = file.path;
    state->file.stamp = file.stamp;
  }
}

void LookHistory::shareWithSamePath() {
  if (mLookFile->file.path.empty()) return;
  for (const std::shared_ptr<LookFileState>& state : mLookFiles) {
    if (state == mLookFile || state->file.path != mLookFile->file.path) continue;
    state->file.stamp = mLookFile->file.stamp;
    state->savedLook = mLookFile->savedLook;
  }
}

void LookHistory::append() {
  LookSnapshot look = read(mModel);
  look.lookFile = noteLookFile(look);
  log("MainWindow::setLookModelInList()", false);
  mSnapshots.push_back(std::move(look));
  for (mPosition = 1; mPosition <= mSnapshots.size(); ++mPosition)
    log("MainWindow::setLookModelInList() - iteratorIndex: ", true);
  mPosition = mSnapshots.size();
  mToggledBack = false;
  // Whatever lay ahead of a look stepped back to is behind the new one now.
  menuItemEnabled(kRedo, false);
  mModel.compareWithSavedLook();
  if (mSnapshots.size() < 2) return;
  menuItemEnabled(kUndo, true);
  menuItemEnabled(kToggle, true);
  // The newest look is shown again, even after the user had stepped back.
  toggleTextChanged("Undo");
  markChangedParameters(true);
}

void LookHistory::stepBackwards() {
  log("MainWindow::undoSlot() - iteratorIndex: ", true);
  if (mSnapshots.empty() || mPosition == 0 || (mSnapshots.size() == 1 && atEnd())) return;
  --mPosition;
  // The newest snapshot is the look on screen: from the end, back means the
  // one before it.
  if (atNewest() && mPosition != 0) --mPosition;
  restore();
  mToggledBack = true;
  menuItemEnabled(kRedo, true);
  if (mPosition == 0) menuItemEnabled(kUndo, false);
  toggleTextChanged("Undo");
  markChangedParameters(false);
}

void LookHistory::stepForwards() {
  log("MainWindow::redoSlot() - iteratorIndex: ", true);
  if (mSnapshots.empty() || atNewest() || atEnd()) return;
  ++mPosition;
  restore();
  menuItemEnabled(kUndo, true);
  mToggledBack = false;
  if (atNewest()) menuItemEnabled(kRedo, false);
  toggleTextChanged("Undo");
  markChangedParameters(false);
}

void LookHistory::toggle() {
  log("MainWindow::toggleSlot() - iteratorIndex: ", true);
  if (atEnd()) {
    stepBackwards();
    toggleTextChanged("Redo");
    return;
  }
  if (!atNewest()) {
    mToggleReturnPosition = mPosition;
    mPosition = mSnapshots.size() - 1;
    restore();
    menuItemEnabled(kRedo, false);
    menuItemEnabled(kUndo, true);
    toggleTextChanged("Undo");
    markChangedParameters(false);
    return;
  }
  if (mToggledBack) {
    mPosition = mToggleReturnPosition;
    restore();
    menuItemEnabled(kRedo, !atEnd());
    menuItemEnabled(kUndo, mPosition != 0);
    toggleTextChanged("Redo");
    markChangedParameters(false);
    return;
  }
  stepBackwards();
  toggleTextChanged("Redo");
  markChangedParameters(false);
}

void LookHistory::restore() {
  log("MainWindow::setLookModelFromList() - iteratorIndex: ", true);
  // The look being left keeps its note and what its file holds for a step
  // back to it.
  refreshLookFile();
  const LookSnapshot& look = mSnapshots[mPosition];
  if (look.targetColorSpace != mModel.getTargetColorSpaceName()) mModel.setTargetColorSpace(look.targetColorSpace);
  // The LUT first: it brings its neutral video look, which the values then
  // confirm.
  mModel.restoreUserLut(look.userLut, look.userLutName);
  // The CDL goes back through the change check, as the user's edits of it
  // do; the video look without.
  const auto rows = rowsBySlot();
  for (size_t slot = 0; slot < LookSnapshot::kValueCount;) {
    const size_t length = editLength(*rows[slot]);
    const bool checked = rows[slot]->part == CameraImageCore::LookPart::kCdl;
    mModel.setLookParameters({&LookSnapshot::kParameterIds[slot], length}, {&look.values[slot], length}, checked);
    slot += length;
  }
  mModel.restoreLookDescription(look.description);
  restoreLookFile(look.lookFile);
  mModel.compareWithSavedLook();
}

// The look goes back to the file it belonged to: saves write there, and the
// unsaved mark compares with what that file holds.
void LookHistory::restoreLookFile(const std::shared_ptr<LookFileState>& state) {
  if (!state) return;
  mLookReplaced = false;
  mLookFile = state;
  mReferenceLook = state->reference;
  mModel.restoreLookNoteField(state->note);
  mModel.restoreSavedLookData(state->savedLook);
  if (mRestoreLookFile) mRestoreLookFile(state->file);
}

void LookHistory::markChangedParameters(bool previous) {
  if (previous ? mPosition == 0 : atEnd()) return;
  const LookSnapshot& look = mSnapshots[previous ? mPosition - 1 : mPosition];
  for (size_t i = 0; i < LookSnapshot::kValueCount; ++i) {
    // A NaN on either side counts as changed.
    const bool changed = !(look.values[i] == mReferenceLook.values[i]);
    mModel.setParameterChangeMarker(LookSnapshot::kParameterIds[i], changed);
  }
}

}  // namespace LMR
