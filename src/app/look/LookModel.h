#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "app/look/LookDescription.h"
#include "luts/CLUT.h"
#include "luts/RgbTriple.h"

namespace CameraImageCore {
enum class LookPart;
class NoCamImageCore;
class DisplayColorSpace;
struct CameraCalibration;
}  // namespace CameraImageCore

class ErrorValue;
class ThreadPool;

namespace Clips {
struct ClipInfo;
}

namespace LMR {

// The CDL pre-LUTs as the model holds them: red, green and blue interleaved
// per entry (layout 0), 16-bit codes up to maxValue.
struct CdlLutInfo {
  const uint16_t* data = nullptr;
  uint32_t entryCount = 0;
  uint32_t maxValue = 0;
  int layout = 0;
};

// The document of a look. Every look parameter lives in the camera colour
// core under its id; the model adds a change check that announces which
// parameter got a different value, a mirror of the derived data the viewer
// needs (re-read only when the core's node change counters move), the
// unsaved-changes flag and the user 3D LUT state. Every change is announced
// synchronously through the signals below. Core failures are thrown as
// ErrorValue. One thread uses a model at a time; it has no locks.
class LookModel {
 public:
  using Lut3d = CLUT<RgbTriple<int>>;
  using Rgb = std::array<double, 3>;

  static constexpr int kLutSize = 33;
  static constexpr uint32_t kCdlLutSize = 65536;
  static constexpr uint32_t kLutMaxValue = 65535;

  // Announcements, in this order.
  boost::signals2::signal<void()> lookChanged;
  boost::signals2::signal<void()> derivedDataUpdated;
  boost::signals2::signal<void()> modifiedChanged;
  boost::signals2::signal<void()> cdlLutsChanged;
  boost::signals2::signal<void()> cdlMatrixChanged;
  boost::signals2::signal<void()> lut3dChanged;
  boost::signals2::signal<void()> normalizationChanged;
  boost::signals2::signal<void(bool)> userLutModeChanged;
  boost::signals2::signal<void(bool)> colorManagementChanged;
  boost::signals2::signal<void()> lookReloaded;
  boost::signals2::signal<void(const std::string&)> lookNameChanged;
  boost::signals2::signal<void(const std::string&)> messageBoxRequested;
  boost::signals2::signal<void(bool)> cdlChangeMarker;
  boost::signals2::signal<void(bool)> videoChangeMarker;
  boost::signals2::signal<void(bool)> userLutChangeMarker;
  boost::signals2::signal<void(unsigned, bool)> parameterChangeMarker;
  boost::signals2::signal<void()> parameterChanged;
  boost::signals2::signal<void()> lookEdited;
  boost::signals2::signal<void()> userLutFileChanged;
  boost::signals2::signal<void()> videoLookSelected;
  boost::signals2::signal<void(bool)> userLutLoaded;
  boost::signals2::signal<void(const std::string&)> overlayMessageRequested;
  boost::signals2::signal<void(bool)> hdrLookRequested;
  // A look that replaced a hidden one is on screen: the view shows the look
  // again.
  boost::signals2::signal<void()> lookShownAgain;
  // A user 3D LUT came in from outside (a LUT file, an XML look, a clip's
  // look, a look file) and is in force, to be checked: a clip's look before
  // it counts as loaded, a look file's once it is marked as its file holds
  // it, so that a flag the check changes marks the look changed.
  boost::signals2::signal<void()> userLutTakenIn;
  // The bad-LUT flag changed: the LUT page's warning follows it.
  boost::signals2::signal<void()> badLutChanged;

  // Every worker of the pool (borrowed: it must outlive the model) may
  // help the core sample the derived data; without a pool the core works
  // alone.
  explicit LookModel(ThreadPool* pool = nullptr);
  ~LookModel();
  LookModel(const LookModel&) = delete;
  LookModel& operator=(const LookModel&) = delete;

  // The model keeps ownership.
  CameraImageCore::NoCamImageCore* getCameraImageCore() const { return mImageCore.get(); }

  // CDL: red, green, blue.
  void setSlope(const Rgb& values);
  void setOffset(const Rgb& values);
  void setPower(const Rgb& values);
  void setSaturation(double value);
  void getSlope(double values[3]);
  void getOffset(double values[3]);
  void getPower(double values[3]);
  void getSaturation(double& value);

  // Video look: set without change check (the history restores through them).
  void setBlackGamma(double value);
  void setGamma(double value);
  void setKnee(double value);
  void setRedSaturation(double value);
  void setYellowSaturation(double value);
  void setGreenSaturation(double value);
  void setCyanSaturation(double value);
  void setBlueSaturation(double value);
  void setMagentaSaturation(double value);
  void setVideoSaturation(double value);
  void getBlackGamma(double& value);
  void getGamma(double& value);
  void getKnee(double& value);
  void getRedSaturation(double& value);
  void getYellowSaturation(double& value);
  void getGreenSaturation(double& value);
  void getCyanSaturation(double& value);
  void getBlueSaturation(double& value);
  void getMagentaSaturation(double& value);
  void getVideoSaturation(double& value);

  // Any parameter of the colour core's look table, named in messages as the
  // table names it.
  double getLookParameter(unsigned id);
  // One edit of several of them, a value for each id: with the change check
  // every value is checked (and its change announced) before any goes into
  // the core; the derived data follow once. A non-finite value is refused
  // before anything happens.
  void setLookParameters(std::span<const unsigned> ids, std::span<const double> values, bool checked);

  // Change check, set, derived update.
  void setParameter(unsigned id, double value, const std::string& name);
  void getParameter(unsigned id, double& value, const std::string& name);
  // The core alone: no change check, no derived update, no signal.
  void setParameterQuietly(unsigned id, double value, const std::string& name);
  // The clip's exposure index, no edit: an unmodified look stays unmodified
  // (its changed markers cleared); unsaved edits stay modified and marked.
  void setExposureIndex(unsigned exposureIndex);

  void checkChanged(unsigned id, const std::string& name, double value);
  void updateDerivedData();
  void readCdlMatrix();
  void readCdlLuts();
  void readLut3d();
  void readNormalization();

  CdlLutInfo getCdlLuts() const;
  void getCdlMatrix(double matrix[9]) const;
  const Lut3d& getLut3d() const { return mLut3d; }
  const Lut3d& getCalibrationLut() const { return mCalibrationLut; }
  void getNormalization(double gain[3], double offset[3]) const;
  uint32_t getLutMaxValue() const { return mLutMaxValue; }

  // The camera calibration of 17 colour temperatures from 2000 K to
  // 11000 K that every model of the process shares, made on first use.
  static const CameraImageCore::CameraCalibration& builtInCalibration();
  // Gives the core the built-in calibration as configuration 0 and makes
  // that configuration current; the core's code (0 done, 1 illegal
  // configuration index, 6 calibration data missing, or the failure of the
  // core's reaction to the new configuration).
  int installBuiltInCalibration();

  // Whether the look differs from the one last saved or loaded.
  bool isModified() const { return mModified; }
  // False makes the look as it is now the saved one; true marks it changed.
  void setModified(bool modified);
  // The unsaved mark follows the content: set exactly when the bytes a save
  // would write differ from those of the last save or load.
  void compareWithSavedLook();
  // The bytes of the look last saved or loaded, and putting back those of
  // another look file (the look history stepping across an open); the mark
  // is then compared again.
  const std::vector<char>& getSavedLookData() const { return mSavedLookData; }
  void restoreSavedLookData(const std::vector<char>& data);
  void setParameterChangeMarker(unsigned id, bool changed);
  void setUserLutChangeMarker(bool changed);

  // Target colour space by display name ("Rec. 709", "Rec. 2020", "P3-DCI",
  // "P3-D65", "P3-D60", "Rec. 2100/PQ", "Rec. 2100/HLG"); others mean Rec. 709.
  void setTargetColorSpace(const std::string& name);
  std::string getTargetColorSpaceName() const;
  // Registry index of the target; 100 for an entry without a display name.
  int getTargetColorSpaceIndex() const;
  const CameraImageCore::DisplayColorSpace* getTargetColorSpaceEntry() const;
  static bool isHdrColorSpace(const std::string& name);
  // The seven display names in registry order, as the preferences offer them.
  static std::vector<std::string> getTargetColorSpaceNames();
  bool isHdrTarget() const { return isHdrColorSpace(getTargetColorSpaceName()); }

  // User 3D LUT state.
  bool isUserLutLoaded() const { return !mUserLutName.empty(); }
  bool isUserLutEnabled() const { return mUserLutEnabled; }
  const std::string& getUserLutName() const { return mUserLutName; }
  bool hasBadLut() const { return mBadLut; }
  void setBadLut(bool bad);
  void enableUserLut();
  void disableUserLut();
  void selectVideoLook();
  void backupUserLut();
  void getLookFileLutName(std::string& name);
  // The user 3D LUT in force as the core holds it (33^3 interleaved 16-bit
  // RGB, never changed once handed over); null while the video look is in
  // force.
  std::shared_ptr<const std::vector<uint16_t>> getUserLutTable() const;
  // Puts back a table getUserLutTable gave, under its name; a null table
  // returns to the video look. Nothing happens when that table is in force.
  void restoreUserLut(const std::shared_ptr<const std::vector<uint16_t>>& table, const std::string& name);
  // Checks mLut3d (33 points per axis) and makes it the core's user 3D LUT.
  void applyUserLutToCore();
  // Slot of userLutModeChanged: the user LUT's name into the look file,
  // shortened to the field's 64 bytes.
  void storeLutNameInLookFile();
  // A ".lut" (Lustre mesh) or ".cube" file of 33 points per axis becomes the
  // user 3D LUT. Returns the .cube reader's warning (clipped values) with the
  // LUT loaded, or an error that left the look as it was: a file that cannot
  // be opened, or a refused file (code kLutFileRefused, which the user is
  // shown in a message box rather than beside the file field). Only a failure
  // of the colour core is thrown, again before anything changes.
  ErrorValue loadLutFile(const std::string& path);
  // The first of ErrorValue's user kinds.
  static constexpr int kLutFileRefused = 8;
  // A look file name the camera would not recognise; saveLookFile throws it
  // before anything is written.
  static constexpr int kInvalidLookFileName = 9;
  // An XML camera look file of the older camera family into the XML look
  // members; a file that cannot be read returns "ERROR while loading
  // xml-file" and keeps the previous ones.
  ErrorValue loadXmlLook(const std::string& path);
  // Renders the XML look through the older camera's pipeline into the user
  // 3D LUT. Only the size is checked (33^3 RGB 16-bit values); failures,
  // the colour core's included, come back as the result and leave the look
  // as it was.
  ErrorValue applyXmlLookAsUserLut(const void* buffer, size_t size, const std::string& name);

  // The display calibration LUT from the display's ICC profile: code values
  // of the target colour space to the display's. Announces the outcome
  // through colorManagementChanged; a failure keeps the previous table.
  void cmsCalculate(const std::string& iccPath);

  // Back to the core's defaults; for an HDR target asks for the built-in look.
  void resetVideoLook(bool flag);

  // The look-data snapshot of the viewer's look-source switch; once it is
  // applied, the unsaved mark follows its content.
  void readLookData();
  void applyLookData();
  // Showing the picture without the look is a view, not an edit: the look
  // waits in the snapshot with its saved state while the core shows the
  // default look (for an HDR target the built-in one). A save writes the
  // hidden look itself; a look that replaces it ends the hiding
  // (lookShownAgain).
  void hideLook();
  // The hidden look, or the snapshot, back into the core.
  void showLook();
  bool isLookHidden() const { return mLookHidden; }

  // The look file's descriptive fields of the look, and putting back those
  // of a look the history recorded; with a user LUT in force the bad-LUT
  // flag follows the look feature put back.
  LookDescription getLookDescription();
  void restoreLookDescription(const LookDescription& description);

  std::string getLookInfo();
  void setLookInfo(const std::string& note);
  // The note field as the look file stores it (with its terminating zero;
  // empty for a look that never had a note), for the look history to take
  // a note back with its look. While the look is hidden, the hidden look's.
  std::string getLookNoteField();
  void restoreLookNoteField(const std::string& field);
  const std::string& getLookWarning() const { return mLookWarning; }
  void clearLookWarning() { mLookWarning.clear(); }
  void appendLookWarning(const std::string& text) { mLookWarning += text; }

  bool hasDefaultCdl();
  bool hasDefaultVideoParameters();

  // Binary look files (".kvl").
  void loadLookFile(const std::string& path);
  // The same read; the user LUT state of the model stays as it was.
  void loadLookFileWithoutLut(const std::string& path);
  // Throws the error the load of the file would throw for what it holds, and
  // leaves the look alone: a file to be refused is told before anything is
  // given up for it.
  void checkLookFile(const std::string& path) const;
  void saveLookFile(const std::string& path);
  // Only warns (overlay message) when the clip records no look name, as
  // its reader read it on open.
  void checkClipLook(const Clips::ClipInfo& info);
  // The same for a clip no reader holds, as loadLookFromMetadata(path).
  void checkClipLook(const std::string& path);
  // The look a camera recorded in an MXF clip (frame 0's look block and CDL
  // values), as the clip's reader read it on open; a clip that records none
  // (no camera MXF clip) leaves the look and warns.
  void loadLookFromMetadata(const Clips::ClipInfo& info);
  // The same for a clip no reader holds: it is opened through the clip
  // reader registry, and a file no reader opens records no look.
  void loadLookFromMetadata(const std::string& path);
  // The look of a QuickTime clip's look keys, as its reader read them: the
  // CDL, the first of the video-parameter and LUT forms, the note. A clip
  // without look name warns and changes nothing; a key the core refuses
  // throws, the keys before it staying applied.
  void loadQuicktimeLook(const Clips::ClipInfo& info);
  // The same for a clip no reader holds, as loadLookFromMetadata(path).
  void loadQuicktimeLook(const std::string& path);
  // The look a clip records, taken the way its reader says the clip keeps
  // it: from its look keys or from its first frame's header. A clip that
  // records none leaves the look and warns.
  void loadClipLook(const Clips::ClipInfo& info);
  // What a reader of the clip at path reads on open, through the clip
  // reader registry; empty, recording no look, when no reader opens it.
  static Clips::ClipInfo clipInfoOf(const std::string& path);
  // The same from a clip's key map, value texts as the clip stores them.
  void takeQuicktimeLook(const std::map<std::string, std::string>& keys);

  // The look's ASC CDL (slope, offset, power, saturation) as an XML file
  // for grading systems, every line ended by CR LF; lookFileText is quoted,
  // XML-escaped, in its description. Nothing is left at the path when the
  // values cannot be read or the file cannot be written.
  void exportCdlXml(const std::string& path, const std::string& lookFileText);
  // The look sampled on an n x n x n grid into lattice (3 n^3 doubles, RGB
  // per point, red slowest, blue fastest), with or without the CDL, as the
  // viewer renders it: CDL curves, saturation matrix, the 33-point look
  // table, video normalisation. A registry index other than the target's
  // re-targets the primaries to that entry; the transfer curve stays the
  // target's.
  void exportLut3d(double* lattice, int n, bool includeCdl, int colorSpaceIndex);

  // The largest look file the core can write: its header area, a generous
  // parameter table, the largest 3D LUT and the largest design data.
  static constexpr uint64_t kMaxLookFileSize = 1408 + 8 * 1024 + 6ull * 65 * 65 * 65 + 65472;

 private:
  void setTriple(const unsigned ids[3], const Rgb& values);
  void setWithoutCheck(unsigned id, double value);
  void setInCore(unsigned id, double value, const std::string& name);
  double readParameter(unsigned id, const std::string& name);
  void getTriple(const unsigned ids[3], double values[3]);
  // Whether every parameter of that part of the look is at its default.
  bool partHasDefaults(CameraImageCore::LookPart part);
  void markModified();
  // The look as it is now becomes the saved one: no unsaved changes.
  void markSaved();
  void clearChangeMarkers();
  // A new look replaces the hidden one: the snapshot no longer counts.
  void endLookHiding();
  // A clip's recorded look replaces the look whole: the hidden look ends
  // and the look file forgets what the look before described (note, LUT
  // file name, look feature, design data); the clip brings its own or none.
  void startRecordedLook();
  // The note field of the look in the core, which is the default look while
  // the look is hidden.
  std::string coreLookNoteField();
  // The look in the core, with its note field, becomes the snapshot.
  void readCoreLookData();
  // Runs the action with the hidden look in the core, which then holds the
  // look it showed again.
  void withHiddenLookInCore(const std::function<void()>& action);
  // The bytes of a look file of the look, hidden or not. For a save, the
  // look also forgets the LUT information of a user 3D LUT not in force,
  // which the file leaves out; otherwise nothing of the look changes.
  std::vector<char> lookFileBytes(bool forSave);
  // The same for the look in the core.
  std::vector<char> lookFileData(bool forSave);
  // The same for the hidden look, the core ending with the look it showed.
  std::vector<char> hiddenLookFileData(bool forSave);
  void readBlackGammaKnee();
  // Whether the model's derived data is what the core's nodes hold now.
  bool derivedDataIsCurrent() const;
  void recordNodeCounters();
  // Steps shared by the two look-file loads: the file into the core, the
  // note, the derived data.
  void readLookFileIntoCore(const std::string& path);
  void adoptCoreUserLut();
  void takeUserLutOfLoadedLook();
  void finishLoad();
  void replaceUserLutBuffer();
  // The core's user LUT of a look just read, staged into the model's buffer
  // (the core's own copy lasts only until its next look-file read).
  void restageCoreUserLut();
  // A 33^3 grid of 16-bit RGB samples, red slowest and blue fastest.
  static void lutFromSamples(const std::vector<uint16_t>& samples, Lut3d& lut);
  // The table into the core and in force under name. Should the core refuse
  // it, the model keeps its previous table and the refusal is thrown.
  void installUserLut(const Lut3d& lut, const std::string& name);
  // The tail of every user-LUT load: derived data, name, flags, announcements.
  void finishUserLutLoad(const std::string& name);
  // A user 3D LUT replaces the video look: its parameters go back to
  // neutral in the core, so that the picture, the history and a saved look
  // file all hold the LUT alone.
  void neutraliseVideoLook();
  // The model's announcements once the core's user LUT is in force or gone.
  void announceUserLutInForce(const std::string& name);
  void announceVideoLookInForce();
  // The XML look rendered on the older camera core into a 33^3 table.
  ErrorValue renderXmlLook(Lut3d& lut) const;
  // The calibration LUT of a profile, or why there is none.
  ErrorValue computeCalibrationLut(const std::string& iccPath, Lut3d& lut) const;

  std::string mUserLutName;
  std::string mLookWarning = " ";
  bool mUserLutEnabled = false;
  bool mBadLut = false;
  uint32_t mCdlLutSize = kCdlLutSize;
  uint32_t mLutMaxValue = kLutMaxValue;
  bool mModified = false;
  // The bytes of the look last saved or loaded; empty when they could not
  // be had, which leaves every look marked changed.
  std::vector<char> mSavedLookData;
  std::unique_ptr<CameraImageCore::NoCamImageCore> mImageCore;
  Lut3d mLut3d;
  Lut3d mUserLutBackup;
  Lut3d mCalibrationLut;
  std::vector<uint16_t> mCdlLuts;
  std::vector<uint8_t> mLookData;
  bool mLookHidden = false;
  uint32_t mLookDataSize = 0;
  std::shared_ptr<const std::vector<uint16_t>> mLookDataUserLut;
  std::string mLookDataUserLutName;
  std::string mLookDataNoteField;
  double mCdlMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double mNormGain[3] = {1, 1, 1};
  double mNormOffset[3] = {0, 0, 0};
  double mBlackGammaKnee[2] = {0, 0};
  int mCdlMatrixCount = 0;
  int mCdlLutsCount = 0;
  int mLut3dCount = 0;
  int mNormalizationCount = 0;
  // What the core's user LUT points into; shared with the look history.
  std::shared_ptr<const std::vector<uint16_t>> mUserLutBuffer;
  // The design data put back into the core's look file, which borrows it.
  std::shared_ptr<const std::string> mLookDesign;
  std::string mXmlFilePath;
  double mXmlSaturation = 1.0;
  double mXmlPrinterLight[3] = {0, 0, 0};
  double mXmlSlope[3] = {1, 1, 1};
  double mXmlOffset[3] = {0, 0, 0};
  double mXmlPower[3] = {1, 1, 1};
  std::vector<uint16_t> mXmlToneMap;
  bool mXmlHasToneMap = false;
  int mXmlToneMapRows = 0;
  int mXmlToneMapColumns = 0;
  int mXmlExposureIndex = 0;
  boost::signals2::scoped_connection mLutNameConnection;
};

}  // namespace LMR
