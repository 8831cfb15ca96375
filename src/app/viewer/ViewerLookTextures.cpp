/*
 * Each upload reads one derived result from the look model and passes it to the viewer. Tables go
 * through textures owned here, while the matrix and normalisation go as plain numbers. The uploads
 * are independent of each other, and the viewer is called last in each, so an error thrown earlier
 * means it is not called.
 */
#include "app/viewer/ViewerLookTextures.h"

#include <array>
#include <vector>

#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "base/ErrorValue.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"

namespace LMR {

ViewerLookTextures::ViewerLookTextures(sefra::Gpu* gpu, const LookModel& model, Viewer& viewer)
    : mGpu(gpu), mLookModel(model), mViewer(viewer) {}

ViewerLookTextures::~ViewerLookTextures() = default;

// The model keeps red, green and blue interleaved per entry; each texture
// takes one channel's table.
void ViewerLookTextures::uploadCdlLuts() {
  const CdlLutInfo luts = mLookModel.getCdlLuts();
  // setData gets a bare pointer without a length, so the entry count has to be checked before the
  // copy.
  if (!luts.data || luts.entryCount != static_cast<uint32_t>(sefra1DLUT::kEntries)) {
    throw ErrorValue("The CDL pre-LUTs have %u entries instead of %d.", luts.entryCount, sefra1DLUT::kEntries);
  }
  std::vector<uint16_t> channel(luts.entryCount);
  for (int c = 0; c < 3; ++c) {
    if (!mPreLuts[c]) {
      mPreLuts[c] = std::make_unique<sefra1DLUT>(mGpu);
      throwOnError(mPreLuts[c]->create());
    }
    // Entry 5 of green (c = 1) comes from index 16.
    for (uint32_t i = 0; i < luts.entryCount; ++i) channel[i] = luts.data[3 * i + c];
    throwOnError(mPreLuts[c]->setData(channel.data()));
  }
  // Reached only once all three channels are filled.
  mViewer.setPreLuts(*mPreLuts[0], *mPreLuts[1], *mPreLuts[2]);
}

void ViewerLookTextures::uploadCdlMatrix() {
  std::array<double, 9> matrix{};
  mLookModel.getCdlMatrix(matrix.data());
  // The viewer throws an ErrorValue for a value that is not finite, which passes on to the caller.
  mViewer.setCdlMatrix(matrix);
}

void ViewerLookTextures::uploadLut3d() {
  if (!mLookLut) mLookLut = std::make_unique<sefra3DLUT>(mGpu);
  throwOnError(mLookLut->setData(mLookModel.getLut3d()));
  mViewer.setLookLut(*mLookLut);
}

void ViewerLookTextures::uploadNormalization() {
  std::array<double, 3> gain{};
  std::array<double, 3> offset{};
  mLookModel.getNormalization(gain.data(), offset.data());
  mViewer.setNormalization(gain, offset);
}

void ViewerLookTextures::uploadCalibrationLut() {
  if (!mCalibrationLut) mCalibrationLut = std::make_unique<sefra3DLUT>(mGpu);
  const ErrorValue result = mCalibrationLut->setData(mLookModel.getCalibrationLut());
  if (result.isError) throw result;
  mViewer.setCalibrationLut(*mCalibrationLut);
}

}  // namespace LMR
