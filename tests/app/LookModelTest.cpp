/*
 * Checks how a look model reacts to edits: which signals it fires and in what order, which values
 * it refuses, and what its derived tables hold afterwards. A typical test builds a model, brings
 * it to a starting state, and only then connects a LookModelSignals recorder, so the set-up leaves
 * no events in the list. It then makes one or a few calls and compares the recorded texts, the
 * getters and the tables. Refusals are compared by their full message through thrownMessage. The
 * last tests cover the shortening of LUT file names and the built-in camera calibration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "LookModelSignals.h"
#include "app/look/LookModel.h"
#include "app/look/LutFileName.h"
#include "base/ThreadPool.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicCameraCalibration.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "support/ThrownMessage.h"

namespace LookModelTests {

using LMR::LookModel;
using TestSupport::thrownMessage;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Copies the table, so one taken before an edit can be compared with one taken after it. Channels
// are interleaved: channel c of entry n is at 3 * n + c.
std::vector<uint16_t> preLuts(const LookModel& model) {
  LMR::CdlLutInfo info = model.getCdlLuts();
  return std::vector<uint16_t>(info.data, info.data + 3 * info.entryCount);
}

// The full text expected when a parameter is refused. In the setter tests code 3 stands for a
// refused value; a failed lookup of an unknown id gives code 4.
std::string setError(const std::string& name, int code) {
  return "Error setting the parameter " + name + ". Camera Color Core Error Code: " + std::to_string(code);
}

TEST(LookModel, NewModelHoldsTheDefaultLookUnmodifiedWithItsDerivedData) {
  LookModel model;
  EXPECT_FALSE(model.isModified());
  EXPECT_TRUE(model.hasDefaultCdl());
  EXPECT_TRUE(model.hasDefaultVideoParameters());
  EXPECT_EQ(model.getTargetColorSpaceName(), "Rec. 709");
  EXPECT_FALSE(model.isUserLutLoaded());
  EXPECT_FALSE(model.isUserLutEnabled());
  // A new model starts with a single space here, not with an empty text; appended warnings follow
  // that space.
  EXPECT_EQ(model.getLookWarning(), " ");
  EXPECT_EQ(model.getLutMaxValue(), 65535u);

  LMR::CdlLutInfo info = model.getCdlLuts();
  EXPECT_EQ(info.entryCount, 65536u);
  EXPECT_EQ(info.maxValue, 65535u);
  EXPECT_EQ(info.layout, 0);
  // The pre-LUTs rise from black to full scale in every channel.
  std::vector<uint16_t> luts = preLuts(model);
  for (int c = 0; c < 3; ++c) {
    // Entry 32768 is the middle of the 65536 entries, so the two checks compare first with middle
    // and middle with last, for each channel.
    EXPECT_LT(luts[c], luts[3 * 32768 + c]);
    EXPECT_LT(luts[3 * 32768 + c], luts[3 * 65535 + c]);
  }
  // The 3D LUT was read: its white corner is not black.
  const LookModel::Lut3d& lut = model.getLut3d();
  ASSERT_EQ(lut.m_size, 33);
  // White is the last of the 33 * 33 * 33 = 35937 entries, at index 35936.
  const RgbTriple<int>& white = lut.m_data[33 * 33 * 33 - 1];
  EXPECT_GT(white.r + white.g + white.b, 0);
  EXPECT_EQ(model.getCalibrationLut().m_size, 33);

  // The first snapshot brings back the default look and leaves it unmodified.
  model.setSlope({1.5, 1.5, 1.5});
  model.applyLookData();
  EXPECT_TRUE(model.hasDefaultCdl());
  EXPECT_FALSE(model.isModified());
}

TEST(LookModel, UnchangedSlopeAnnouncesNoChangeAndReadsNothing) {
  LookModel model;
  LookModelSignals signals(model);
  model.setSlope({1, 1, 1});
  // The whole list is compared, so a table announcement such as "cdlLutsChanged" would fail the
  // test. An edit without effect still fires these two.
  EXPECT_EQ(signals.events, (std::vector<std::string>{"lookChanged", "derivedDataUpdated"}));
  EXPECT_FALSE(model.isModified());
}

TEST(LookModel, OneChangedChannelIsMarkedOnceAndTheDerivedDataFollows) {
  LookModel model;
  std::vector<uint16_t> before = preLuts(model);
  LookModelSignals signals(model);
  model.setSlope({1, 1.5, 1});

  // Three channels are passed, but only green differs from its old value of 1, so there is one
  // marker, for id 3012, and one pair of general announcements after it.
  EXPECT_EQ(signals.only({"parameterChangeMarker", "parameterChanged", "lookEdited"}),
            (std::vector<std::string>{"parameterChangeMarker(3012,1)", "parameterChanged", "lookEdited"}));
  // The marker comes before everything else and "derivedDataUpdated" last, so a listener to the
  // last signal finds the tables already read again.
  EXPECT_EQ(signals.events.front(), "parameterChangeMarker(3012,1)");
  EXPECT_EQ(signals.count("lookChanged"), 1);
  EXPECT_EQ(signals.count("cdlLutsChanged"), 1);
  EXPECT_EQ(signals.count("modifiedChanged"), 1);
  EXPECT_EQ(signals.events.back(), "derivedDataUpdated");
  EXPECT_TRUE(model.isModified());

  double slope[3];
  model.getSlope(slope);
  EXPECT_EQ(slope[0], 1);
  EXPECT_EQ(slope[1], 1.5);
  EXPECT_EQ(slope[2], 1);
  // Only the green curve moved: a steeper slope lifts the middle of it.
  std::vector<uint16_t> after = preLuts(model);
  // Index 60000 is red of entry 20000; the next two are green and blue of the same entry.
  const size_t mid = 3 * 20000;
  EXPECT_EQ(after[mid], before[mid]);
  EXPECT_GT(after[mid + 1], before[mid + 1]);
  EXPECT_EQ(after[mid + 2], before[mid + 2]);

  // A further edit of an already modified look announces no second change
  // of the flag.
  signals.clear();
  model.setSlope({1, 1.6, 1});
  // The flag went up with the first edit and is still up, so only a change from unmodified to
  // modified is announced.
  EXPECT_EQ(signals.count("modifiedChanged"), 0);
}

TEST(LookModel, SaturationReachesTheCdlMatrix) {
  LookModel model;
  double identity[9];
  // The matrix before the edit, kept to show at the end that the edit really moved it.
  model.getCdlMatrix(identity);
  LookModelSignals signals(model);
  model.setSaturation(0);
  EXPECT_EQ(signals.count("cdlMatrixChanged"), 1);
  // Saturation is carried by the matrix alone, so the per-channel curves need not be read again.
  EXPECT_EQ(signals.count("cdlLutsChanged"), 0);
  double grey[9];
  model.getCdlMatrix(grey);
  // No saturation: every output channel takes the same mix of the inputs.
  for (int column = 0; column < 3; ++column) {
    // The matrix is stored row by row: elements 0, 3 and 6 are the first column. Equal rows mean
    // equal outputs, and a row sum of 1 keeps a neutral input at its level.
    EXPECT_NEAR(grey[column], grey[3 + column], 1e-12);
    EXPECT_NEAR(grey[column], grey[6 + column], 1e-12);
  }
  EXPECT_NEAR(grey[0] + grey[1] + grey[2], 1.0, 1e-9);
  EXPECT_NE(grey[0], identity[0]);
}

// A model on a pool re-reads after each edit only what moved; what it then
// holds is what a model reading every derived table afresh holds.
TEST(LookModel, RefreshedLookEqualsTheFullRecompute) {
  namespace Id = CameraImageCore::ParameterId;
  // Declared before the model that gets its address, so it is destroyed after the model.
  ThreadPool pool("LookModelTest", 3);
  LookModel model(&pool);
  EXPECT_TRUE(model.getCameraImageCore()->parallelRows().isParallel());
  struct Edit {
    unsigned id;
    double value;
  };
  // The list mixes CDL and video parameters, so different tables have to follow from step to step.
  // Red slope comes twice, 1.3 and then 0.8, to show that a later edit replaces the earlier one.
  const Edit edits[] = {{Id::kCdlSlopeRed, 1.3},     {Id::kCdlPowerGreen, 1.4},  {Id::kCdlOffsetBlue, -0.05},
                        {Id::kCdlSaturation, 1.2},   {Id::kKnee, 0.7},           {Id::kBlackGamma, 0.3},
                        {Id::kVideoSaturation, 1.3}, {Id::kSaturationCyan, 0.6}, {Id::kCdlSlopeRed, 0.8}};
  std::vector<Edit> applied;
  for (const Edit& edit : edits) {
    SCOPED_TRACE(testing::Message() << "parameter " << edit.id << " = " << edit.value);
    model.setParameter(edit.id, edit.value, "edit");
    applied.push_back(edit);
    LookModel fresh;
    // Replays the edits so far in the same order: on the third pass the fresh model gets the first
    // three. The quiet setter announces nothing, and the four read calls below then fill the
    // tables explicitly.
    for (const Edit& a : applied) fresh.setParameterQuietly(a.id, a.value, "edit");
    fresh.readCdlMatrix();
    fresh.readCdlLuts();
    fresh.readLut3d();
    fresh.readNormalization();
    EXPECT_EQ(preLuts(model), preLuts(fresh));
    double matrix[2][9];
    model.getCdlMatrix(matrix[0]);
    fresh.getCdlMatrix(matrix[1]);
    // Compared without a tolerance: reading only what moved, on several threads, must give exactly
    // the numbers of the full read.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(matrix[0][k], matrix[1][k]) << k;
    const LookModel::Lut3d& lut = model.getLut3d();
    const LookModel::Lut3d& freshLut = fresh.getLut3d();
    // Counting first gives one failure with a number instead of up to 35937 separate ones.
    size_t differing = 0;
    for (int i = 0; i < lut.m_size * lut.m_size * lut.m_size; ++i) {
      differing += lut.m_data[i].r != freshLut.m_data[i].r || lut.m_data[i].g != freshLut.m_data[i].g ||
                   lut.m_data[i].b != freshLut.m_data[i].b;
    }
    EXPECT_EQ(differing, 0u);
    double gain[2][3], offset[2][3];
    model.getNormalization(gain[0], offset[0]);
    fresh.getNormalization(gain[1], offset[1]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(gain[0][c], gain[1][c]) << c;
      EXPECT_EQ(offset[0][c], offset[1][c]) << c;
    }
  }
}

// Every setter refuses values outside its range, NaN and infinities with the
// name the error texts give; a refused value changes nothing in the derived
// data, and a non-finite one is refused before the change check announces it.
TEST(LookModel, SettersRefuseOutOfRangeAndNonFiniteValuesByName) {
  // One setter, the name its error must carry, and a finite value just or well outside the
  // accepted range.
  struct Row {
    const char* name;
    std::function<void(LookModel&, double)> set;
    double outOfRange;
  };
  // The multi-channel setters get the bad value in one channel and neutral values in the others,
  // so the error must name the offending channel. The last row reaches id 5051, the one setGamma
  // writes, through the generic setter, and the message then carries the name given by the caller.
  const std::vector<Row> rows = {
      {"noCamRedLogSlope",
       [](LookModel& m, double v) {
         m.setSlope({v, 1, 1});
       },
       2.5},
      {"noCamGrnLogSlope",
       [](LookModel& m, double v) {
         m.setSlope({1, v, 1});
       },
       0.4},
      {"noCamBluLogOffset",
       [](LookModel& m, double v) {
         m.setOffset({0, 0, v});
       },
       0.6},
      {"noCamGrnLogPower",
       [](LookModel& m, double v) {
         m.setPower({1, v, 1});
       },
       2.1},
      {"noCamLogSaturation", [](LookModel& m, double v) { m.setSaturation(v); }, -0.1},
      {"noCamBlackGamma", [](LookModel& m, double v) { m.setBlackGamma(v); }, 1.1},
      {"gamma", [](LookModel& m, double v) { m.setGamma(v); }, 0.4},
      {"noCamKnee", [](LookModel& m, double v) { m.setKnee(v); }, -1},
      {"noCamRedSaturation", [](LookModel& m, double v) { m.setRedSaturation(v); }, 2.01},
      {"noCamYellowSaturation", [](LookModel& m, double v) { m.setYellowSaturation(v); }, 3},
      {"noCamGreenSaturation", [](LookModel& m, double v) { m.setGreenSaturation(v); }, 3},
      {"noCamCyanSaturation", [](LookModel& m, double v) { m.setCyanSaturation(v); }, 3},
      {"noCamBlueSaturation", [](LookModel& m, double v) { m.setBlueSaturation(v); }, 3},
      {"noCamMagentaSaturation", [](LookModel& m, double v) { m.setMagentaSaturation(v); }, 3},
      {"noCamVideoSaturation", [](LookModel& m, double v) { m.setVideoSaturation(v); }, 3},
      {"mGamma", [](LookModel& m, double v) { m.setParameter(5051, v, "mGamma"); }, 0.1},
  };
  LookModel model;
  std::vector<uint16_t> luts = preLuts(model);
  for (const Row& row : rows) {
    for (double value : {row.outOfRange, kNaN, kInf, -kInf}) {
      // A new recorder for every value, so the list holds only what this one attempt fired.
      LookModelSignals signals(model);
      EXPECT_EQ(thrownMessage([&] { row.set(model, value); }), setError(row.name, 3)) << row.name << " " << value;
      // For a finite value only the derived-data signals are ruled out, because the change check
      // may have announced the edit before the core refused it.
      EXPECT_TRUE(signals.only({"cdlLutsChanged", "lut3dChanged", "derivedDataUpdated"}).empty())
          << row.name << " " << value;
      if (!std::isfinite(value)) {
        EXPECT_TRUE(signals.events.empty()) << row.name << " " << value;
      }
    }
  }
  // One model has gone through all 16 rows with four values each. After these 64 refusals it must
  // still be the default look, so no refused value was stored on the way.
  EXPECT_TRUE(model.hasDefaultCdl());
  EXPECT_TRUE(model.hasDefaultVideoParameters());
  EXPECT_EQ(preLuts(model), luts);
  EXPECT_FALSE(model.isModified());
}

TEST(LookModel, GettersAndTheGenericAccessNameTheirParameter) {
  LookModel model;
  double value = 0;
  // The name in the message is the one the caller passes; the id alone decides which parameter is
  // looked up.
  EXPECT_EQ(thrownMessage([&] { model.getParameter(9999, value, "noSuchThing"); }),
            "Error getting the parameter noSuchThing. Camera Color Core Error Code: 4");
  model.setGamma(1.5);
  model.getGamma(value);
  EXPECT_EQ(value, 1.5);
  // Reads by id what setGamma stored, whatever name is passed along.
  model.getParameter(5051, value, "noCamGamma");
  EXPECT_EQ(value, 1.5);
  // Generic set goes through the change check; quiet set announces nothing.
  LookModelSignals signals(model);
  model.setParameter(5061, 0.5, "noCamRedSaturation");
  EXPECT_EQ(signals.count("parameterChangeMarker(5061,1)"), 1);
  signals.clear();
  // Quiet means without signals only: the value is stored, as the getter below confirms.
  model.setParameterQuietly(5062, 0.5, "noCamYelSaturation");
  EXPECT_TRUE(signals.events.empty());
  model.getYellowSaturation(value);
  EXPECT_EQ(value, 0.5);
}

TEST(LookModel, VideoSettersSkipTheChangeCheck) {
  LookModel model;
  LookModelSignals signals(model);
  model.setKnee(0.7);
  model.setRedSaturation(0.2);
  // The named setters for knee and red saturation fire no marker, although the generic setter does
  // for id 5061 in the test above. The look still counts as changed and modified.
  EXPECT_TRUE(signals.only({"parameterChangeMarker", "parameterChanged", "lookEdited"}).empty());
  EXPECT_EQ(signals.count("lookChanged"), 2);
  EXPECT_TRUE(model.isModified());
  EXPECT_FALSE(model.hasDefaultVideoParameters());
}

TEST(LookModel, ChangeCheckCountsNotANumberAsDifferent) {
  LookModel model;
  LookModelSignals signals(model);
  model.checkChanged(3011, "noCamRedLogSlope", kNaN);
  // checkChanged only compares and announces; it does not store. The slope is therefore still 1
  // here and this second call adds nothing, so all three events come from the NaN call.
  model.checkChanged(3011, "noCamRedLogSlope", 1);
  EXPECT_EQ(signals.events,
            (std::vector<std::string>{"parameterChangeMarker(3011,1)", "parameterChanged", "lookEdited"}));
}

// A clip's exposure index is no edit of the look: a saved look stays saved,
// and unsaved edits stay unsaved until the look is back as it was saved.
TEST(LookModel, ExposureIndexKeepsTheUnsavedMarkAsItWas) {
  LookModel model;
  model.setExposureIndex(1600);
  EXPECT_FALSE(model.isModified());
  model.setSlope({1.2, 1, 1});
  ASSERT_TRUE(model.isModified());
  LookModelSignals signals(model);
  model.setExposureIndex(1280);
  EXPECT_TRUE(model.isModified());
  EXPECT_EQ(signals.count("modifiedChanged"), 0);
  // Putting the slope back to 1 makes the look equal to the saved one again, and
  // compareWithSavedLook turns that into a cleared mark.
  model.setSlope({1, 1, 1});
  model.compareWithSavedLook();
  EXPECT_FALSE(model.isModified());
  // This message has its own wording and names no parameter, so setError does not fit it.
  EXPECT_EQ(thrownMessage([&] { model.setExposureIndex(10); }),
            "Error setting the exposure index. Camera Color Core Error Code: 3");
}

TEST(LookModel, ModifiedFlagAnnouncesOnlyChanges) {
  // One transition of the flag with the exact list of events it must fire.
  struct Row {
    bool start;
    bool set;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> cleared = {"cdlChangeMarker(0)", "videoChangeMarker(0)", "userLutChangeMarker(0)"};
  std::vector<std::string> changedAndCleared = {"modifiedChanged"};
  changedAndCleared.insert(changedAndCleared.end(), cleared.begin(), cleared.end());
  // Setting the flag to false clears the three group markers even if it was false already. Going
  // from true to false therefore gives four events, "modifiedChanged" first, while true to true
  // gives none.
  const std::vector<Row> rows = {
      {true, true, {}}, {false, false, cleared}, {false, true, {"modifiedChanged"}}, {true, false, changedAndCleared}};
  for (const Row& row : rows) {
    LookModel model;
    // Done before the recorder connects, so the events of the starting state are not in the list.
    model.setModified(row.start);
    LookModelSignals signals(model);
    model.setModified(row.set);
    EXPECT_EQ(signals.events, row.expected) << row.start << "->" << row.set;
    EXPECT_EQ(model.isModified(), row.set);
  }
  LookModel model;
  LookModelSignals signals(model);
  model.setParameterChangeMarker(4002, false);
  model.setUserLutChangeMarker(true);
  EXPECT_EQ(signals.events, (std::vector<std::string>{"parameterChangeMarker(4002,0)", "userLutChangeMarker(1)"}));
}

TEST(LookModel, TargetColorSpacesByDisplayName) {
  struct Row {
    const char* name;
    int index;
    const char* selected;
  };
  // Names must match exactly. A different case, a missing space or a trailing space leaves index
  // 0, Rec. 709, selected, and the name read back is then not the one passed in.
  const std::vector<Row> rows = {
      {"Rec. 2020", 1, "Rec. 2020"},
      {"P3-DCI", 2, "P3-DCI"},
      {"P3-D65", 3, "P3-D65"},
      {"P3-D60", 4, "P3-D60"},
      {"Rec. 2100/PQ", 5, "Rec. 2100/PQ"},
      {"Rec. 2100/HLG", 6, "Rec. 2100/HLG"},
      {"Rec. 709", 0, "Rec. 709"},
      {"rec. 709", 0, "Rec. 709"},
      {"Rec.709", 0, "Rec. 709"},
      {"Rec. 2100/PQ ", 0, "Rec. 709"},
  };
  LookModel model;
  // Starts away from Rec. 709, so the rows do not begin on the default target.
  model.setTargetColorSpace("P3-D65");
  for (const Row& row : rows) {
    model.setTargetColorSpace(row.name);
    EXPECT_EQ(model.getTargetColorSpaceName(), row.selected) << row.name;
    EXPECT_EQ(model.getTargetColorSpaceIndex(), row.index) << row.name;
    // Only the two Rec. 2100 targets, indexes 5 and 6, count as HDR.
    EXPECT_EQ(model.isHdrTarget(), row.index == 5 || row.index == 6) << row.name;
  }
  EXPECT_TRUE(LookModel::isHdrColorSpace("Rec. 2100/HLG"));
  EXPECT_FALSE(LookModel::isHdrColorSpace("Rec. 2100/PQ "));
  EXPECT_FALSE(LookModel::isHdrColorSpace("rec. 2100/pq"));

  // The registry's eighth entry has no display name.
  model.getCameraImageCore()->lookFile().setTargetColorSpace(7);
  // A target without a display name is reported as index 100, outside the range 0 to 6 of the
  // named ones, so callers must not use the index unchecked for a list of names.
  EXPECT_EQ(model.getTargetColorSpaceName(), "");
  EXPECT_EQ(model.getTargetColorSpaceIndex(), 100);
}

TEST(LookModel, NewTargetRereadsTheLookLutAndTheSameTargetOnlyUpdates) {
  LookModel model;
  LookModelSignals signals(model);
  model.setTargetColorSpace("Rec. 709");
  EXPECT_EQ(signals.events, (std::vector<std::string>{"lookChanged", "derivedDataUpdated"}));
  signals.clear();
  // Copied by value, because the reference from getLut3d would show the table after it is read
  // again. The index is 18513 + 165 + 29 = 18707; the grid coordinates 17, 5 and 29 lie far from
  // the grey diagonal, where a change of target is easy to see.
  const RgbTriple<int> before = model.getLut3d().m_data[33 * 33 * 17 + 33 * 5 + 29];
  model.setTargetColorSpace("Rec. 2020");
  EXPECT_EQ(signals.count("lut3dChanged"), 1);
  const RgbTriple<int> after = model.getLut3d().m_data[33 * 33 * 17 + 33 * 5 + 29];
  EXPECT_TRUE(before.r != after.r || before.g != after.g || before.b != after.b);
}

TEST(LookModel, ResetVideoLookRestoresDefaultsOrAsksForTheHdrLook) {
  LookModel model;
  model.setSlope({1.3, 1, 0.8});
  model.setKnee(0.2);
  model.setExposureIndex(1600);
  LookModelSignals signals(model);
  model.resetVideoLook(false);
  EXPECT_TRUE(model.hasDefaultCdl());
  EXPECT_TRUE(model.hasDefaultVideoParameters());
  // Resetting is itself an edit: the look holds its defaults again but still counts as modified.
  EXPECT_TRUE(model.isModified());
  double exposure = 0;
  model.getParameter(1001, exposure, "noCamExposureIndex");
  // The exposure index is not part of the reset and keeps the value set above.
  EXPECT_EQ(exposure, 1600);
  // The mode is announced twice, before and after "videoLookSelected", so listeners must cope with
  // a repeated value.
  EXPECT_EQ(signals.only({"userLutModeChanged", "videoLookSelected", "hdrLookRequested"}),
            (std::vector<std::string>{"userLutModeChanged(0)", "videoLookSelected", "userLutModeChanged(0)"}));

  model.setTargetColorSpace("Rec. 2100/PQ");
  model.setSlope({1.3, 1, 0.8});
  signals.clear();
  model.resetVideoLook(true);
  // With true on an HDR target the model only fires the request and leaves its parameters alone;
  // the edited slope is still there afterwards.
  EXPECT_EQ(signals.events, (std::vector<std::string>{"hdrLookRequested(1)"}));
  EXPECT_FALSE(model.hasDefaultCdl());
}

TEST(LookModel, SnapshotRestoresTheEditedLookAndTheMarkFollowsIt) {
  LookModel model;
  model.setOffset({0.1, -0.1, 0.05});
  // Takes the snapshot of the edited look that applyLookData brings back below. It has to come
  // before the reset, or the snapshot would hold the defaults.
  model.readLookData();
  const std::vector<uint16_t> edited = preLuts(model);
  // Clears the mark; the reset then raises it again, so the single "modifiedChanged" recorded
  // below is the one fired when applying the snapshot clears it.
  model.setModified(false);
  model.resetVideoLook(false);
  ASSERT_TRUE(model.hasDefaultCdl());
  LookModelSignals signals(model);
  model.applyLookData();
  double offset[3];
  model.getOffset(offset);
  EXPECT_NEAR(offset[0], 0.1, 1e-6);
  EXPECT_NEAR(offset[1], -0.1, 1e-6);
  // The snapshot stores the values as 32-bit floats.
  const std::vector<uint16_t> restored = preLuts(model);
  ASSERT_EQ(restored.size(), edited.size());
  // Rounding 0.1 to 32 bits moves it by about 1.5e-9, which can tip an entry over to the
  // neighbouring integer, hence one step of tolerance.
  for (size_t i = 0; i < restored.size(); ++i) ASSERT_NEAR(restored[i], edited[i], 1) << i;
  // The snapshot holds the look last saved: the mark follows, and says so.
  EXPECT_FALSE(model.isModified());
  EXPECT_EQ(signals.only({"userLutModeChanged", "modifiedChanged"}),
            (std::vector<std::string>{"userLutModeChanged(0)", "modifiedChanged"}));
}

TEST(LookModel, UserLutCannotBeEnabledWithoutOne) {
  LookModel model;
  LookModelSignals signals(model);
  EXPECT_EQ(thrownMessage([&] { model.enableUserLut(); }), "Look Model error enabling user 3d Lut: No Lut loaded!");
  // The refusal comes before any announcement, so listeners never see a mode that was not reached.
  EXPECT_TRUE(signals.events.empty());
  EXPECT_FALSE(model.isUserLutEnabled());
}

TEST(LookModel, DisablingTheUserLutAsksForTheHdrLookOnlyOnHdrTargets) {
  for (const char* target : {"Rec. 709", "Rec. 2100/HLG"}) {
    LookModel model;
    model.setTargetColorSpace(target);
    model.setBadLut(true);
    LookModelSignals signals(model);
    model.disableUserLut();
    // The prefix "userLut" also covers "userLutChangeMarker", so the exact list rules that one
    // out. The 1 in "userLutModeChanged(1)" must not be read as the enabled state, which is false
    // right after.
    std::vector<std::string> expected = {"userLutModeChanged(1)", "userLutLoaded(0)", "userLutFileChanged"};
    if (LookModel::isHdrColorSpace(target)) expected.push_back("hdrLookRequested(1)");
    EXPECT_EQ(signals.only({"userLut", "hdrLookRequested"}), expected) << target;
    EXPECT_FALSE(model.isUserLutEnabled());
    // Disabling the LUT does not clear the bad-LUT flag; that takes a call to setBadLut(false).
    EXPECT_TRUE(model.hasBadLut());
  }
}

TEST(LookModel, BadLutFlagIsMirroredIntoTheLookFile) {
  LookModel model;
  model.setBadLut(true);
  EXPECT_EQ(model.getCameraImageCore()->lookFile().lookFeature(), 1);
  model.setBadLut(false);
  EXPECT_EQ(model.getCameraImageCore()->lookFile().lookFeature(), 0);
}

TEST(LookModel, LookTextsAndDefaultTests) {
  LookModel model;
  model.appendLookWarning("first");
  model.appendLookWarning("second");
  // Warnings are joined without a separator, after the initial space. Clearing leaves an empty
  // text and does not bring that space back.
  EXPECT_EQ(model.getLookWarning(), " firstsecond");
  model.clearLookWarning();
  EXPECT_EQ(model.getLookWarning(), "");

  model.setLookInfo("Day exterior, warm");
  EXPECT_EQ(model.getLookInfo(), "Day exterior, warm");
  // The longest accepted text: 1023 characters pass, 1024 are refused with an exception, and the
  // old text stays.
  const std::string longest(1023, 'n');
  model.setLookInfo(longest);
  EXPECT_EQ(model.getLookInfo(), longest);
  EXPECT_NE(thrownMessage([&] { model.setLookInfo(longest + "n"); }), "no error");
  EXPECT_EQ(model.getLookInfo(), longest);

  // The two default tests look at separate groups: this edit touches only the video parameters,
  // and the power below only the CDL.
  model.setMagentaSaturation(0.99);
  EXPECT_FALSE(model.hasDefaultVideoParameters());
  EXPECT_TRUE(model.hasDefaultCdl());
  model.setPower({1, 1, 1.01});
  EXPECT_FALSE(model.hasDefaultCdl());
}

TEST(LutFileName, LongNamesAreCutToTheFieldKeepingTheExtension) {
  struct Row {
    std::string name;
    std::string stored;
  };
  const std::string a63(63, 'a');
  const std::string a70(70, 'a');
  // 30 two-byte letters: a cut after 57 bytes would split the 29th.
  std::string umlauts;
  for (int i = 0; i < 30; ++i) umlauts += "\xC3\xA4";
  // Names up to 63 bytes stay whole. The first long one has 59 + 5 = 64 bytes, so its stem is cut
  // to 57 and ".cube" put back, 62 in all. The umlaut stem stops at 56 bytes, the end of the 28th
  // letter. Without a recognised ending the name is simply cut at 60 bytes; ".CUBE" is treated
  // that way because case counts, so only its dot remains.
  const std::vector<Row> rows = {
      {a63, a63},
      {std::string(59, 'c') + ".cube", std::string(57, 'c') + ".cube"},
      {std::string(60, 'l') + ".lut", std::string(58, 'l') + ".lut"},
      {a70, std::string(60, 'a')},
      {umlauts + ".cube", umlauts.substr(0, 56) + ".cube"},
      {std::string(59, 'c') + ".CUBE", std::string(59, 'c') + "."},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LMR::LutFileName::shortened(row.name), row.stored) << row.name;
    // The added 1 leaves room for a terminating zero in a 64-byte field.
    EXPECT_LE(LMR::LutFileName::shortened(row.name).size() + 1, 64u);
  }
}

}  // namespace

// The built-in calibration: 17 temperatures in order from the given warmest
// entry to the given coolest, the first coefficient rising and the other two
// falling, every matrix row summing to 1; one record for every model, which
// becomes the current configuration of a model's core.
TEST(LookModel, BuiltInCalibrationIsSharedAndBecomesTheCurrentConfiguration) {
  // Held by reference, so that the last check can compare addresses and not just contents.
  const CameraImageCore::CameraCalibration& calibration = LookModel::builtInCalibration();
  EXPECT_EQ(calibration.version, 1);
  const std::vector<int> temperatures = {2000, 2100, 2200, 2400, 2600, 2900, 3200, 3500, 3900,
                                         4300, 4700, 5100, 5600, 6500, 7500, 9000, 11000};
  ASSERT_EQ(calibration.entries.size(), temperatures.size());
  const CameraImageCore::CalibrationEntry& warmest = calibration.entries.front();
  EXPECT_FLOAT_EQ(warmest.gainR, 0.67863f);
  EXPECT_FLOAT_EQ(warmest.gainB, 3.595775f);
  EXPECT_FLOAT_EQ(warmest.tintSlope, 2.092285f);
  const double warmestMatrix[9] = {1.21051,  -0.262282, 0.051773,  -0.121371, 1.051117,
                                   0.070254, 0.001944,  -0.300355, 1.29841};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(warmest.matrix[i], warmestMatrix[i]) << i;
  const CameraImageCore::CalibrationEntry& coolest = calibration.entries.back();
  EXPECT_FLOAT_EQ(coolest.gainR, 1.985346f);
  EXPECT_FLOAT_EQ(coolest.gainB, 1.015121f);
  EXPECT_FLOAT_EQ(coolest.tintSlope, 0.616549f);
  for (size_t e = 0; e < temperatures.size(); ++e) {
    const CameraImageCore::CalibrationEntry& entry = calibration.entries[e];
    EXPECT_EQ(entry.cct, temperatures[e]);
    if (e > 0) {
      const CameraImageCore::CalibrationEntry& before = calibration.entries[e - 1];
      EXPECT_GT(entry.gainR, before.gainR) << entry.cct;
      EXPECT_LT(entry.gainB, before.gainB) << entry.cct;
      EXPECT_LT(entry.tintSlope, before.tintSlope) << entry.cct;
    }
    for (int row = 0; row < 3; ++row) {
      const double* m = entry.matrix + 3 * row;
      // The coefficients are rounded to six decimals. The first row of the warmest entry gives
      // 1.21051 - 0.262282 + 0.051773 = 1.000001, so the tolerance has to be a little above 1e-6.
      EXPECT_NEAR(m[0] + m[1] + m[2], 1.0, 2e-6) << entry.cct << " row " << row;
    }
  }

  // The look pipeline has no white balance, so the core's reaction to the
  // new configuration misses its tint parameter (code 4); the configuration
  // is current all the same, and selecting it again is done at once.
  for (int model = 0; model < 2; ++model) {
    // A new model on each pass: the second must answer 4 and then 0 just like the first, so
    // installing the shared record in one model does not affect the next.
    LookModel look;
    EXPECT_EQ(look.installBuiltInCalibration(), 4);
    EXPECT_EQ(look.getCameraImageCore()->currentConfiguration(), 0);
    EXPECT_EQ(look.installBuiltInCalibration(), 0);
  }
  EXPECT_EQ(&LookModel::builtInCalibration(), &calibration);
}

}  // namespace LookModelTests
