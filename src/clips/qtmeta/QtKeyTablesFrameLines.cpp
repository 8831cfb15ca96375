/*
 * Ties the frame line and noise reduction entries to their keys through the shared attach calls;
 * values are not touched. The frame line names are put together from two small tables.
 */
#include "clips/qtmeta/QtKeyTables.h"
#include "metadata/MetaDataGroup.h"

namespace {

constexpr const char* kRectangles[] = {"1A", "1B", "1C", "2A", "2B", "2C"};

// The two words differ for the hints alone, where the key speaks of a length.
struct RectangleField {
  const char* entryWord;
  const char* keyWord;
};
constexpr RectangleField kRectangleFields[] = {{"Type", "Type"},     {"Name", "Name"},     {"Left", "Left"},
                                               {"Top", "Top"},       {"Width", "Width"},   {"Height", "Height"},
                                               {"H Hint", "HorLength"}, {"V Hint", "VerLength"}};

}  // namespace

void QtKeyTables::addFrameLineKeys(MetaDataGroup& group) const {
  // attach makes the same test, but leaving here spares building the names of 48 rows.
  if (!source.extendedMetadata) return;
  attach(group, {{"Frame Line File 1", "com.kova.camera.FramelineFileName1"},
                 {"Frame Line File 2", "com.kova.camera.FramelineFileName2"}});
  for (const char* rectangle : kRectangles)
    for (const RectangleField& field : kRectangleFields)
      attach(group, std::string("Frame Line ") + rectangle + " " + field.entryWord,
             std::string("com.kova.camera.FramelineRect") + rectangle + "." + field.keyWord);
}

void QtKeyTables::addNoiseReductionKeys(MetaDataGroup& group) const {
  attach(group, {{"Noise Reduction Applied", "com.kova.camera.ImageDenoising"},
                 {"Noise Reduction Strength", "com.kova.camera.NR.Strength"},
                 {"Noise Reduction Mode", "com.kova.camera.NR.Mode"}});
}
