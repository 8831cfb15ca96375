#include "app/LookPreviewRenderer.h"

#include <GL/glew.h>

#include <algorithm>

#include "app/LookModel.h"
#include "app/LookPreviewPicture.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/processing/cicCameraRefValueCalculator.h"
#include "gpunodes/TransitionNode.h"
#include "sefra/Texture.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace LMR {

namespace {

// The calculator's set-up: 16-bit codes, 1D LUTs over every code, the
// 33-point look LUT and 13 fraction bits in the fixed-point matrix.
constexpr int32_t kMaxValue = 65535;
constexpr int32_t kLutEntries = 65536;
constexpr int32_t kInterleaved = 0;
constexpr int32_t kLut3dSize = 33;
constexpr int32_t kMatrixFractionBits = 13;

void throwOnError(const ErrorValue& result) {
  if (result.isError) throw result;
}

Tobel::Alignment previewAlignment() { return Tobel::Alignment(64, 16, 0, 8, 1); }

void allocateLike(Tobel::img<unsigned short>& image, int32_t planes, int32_t height, int32_t width) {
  Kova::Memory::StandardMemAllocator allocator;
  image.adjust(planes, height, width, previewAlignment(), allocator);
}

void initCalculator(CameraImageCore::CameraRefValueCalculator& calculator, LookModel& model) {
  try {
    calculator.init(model.getCameraImageCore(), CameraImageCore::NodeId::kCdlPreLuts,
                    CameraImageCore::NodeId::kNormalisation, nullptr, 0);
  } catch (const CameraImageCore::CicSignal& signal) {
    throw ErrorValue(signal.code(), "%s", signal.message());
  }
}

// Planes 0 to 2 of the output become the look applied to the source's
// colours; further planes keep what was copied from the source.
void processPixels(const CameraImageCore::CameraRefValueCalculator& calculator,
                   const Tobel::img<unsigned short>& source, Tobel::img<unsigned short>& output) {
  const int32_t width = source.dx();
  std::vector<int32_t> in(3 * static_cast<size_t>(width));
  std::vector<int32_t> out(in.size());
  for (int32_t y = 0; y < source.dy(); ++y) {
    for (int c = 0; c < 3; ++c) {
      const unsigned short* line = source[c].line(y);
      for (int32_t x = 0; x < width; ++x) in[3 * x + c] = line[x];
    }
    try {
      calculator.processArray(in.data(), out.data(), width, false);
    } catch (const CameraImageCore::CicSignal& signal) {
      throw ErrorValue(signal.code(), "%s", signal.message());
    }
    for (int c = 0; c < 3; ++c) {
      unsigned short* line = output[c].line(y);
      for (int32_t x = 0; x < width; ++x) {
        line[x] = static_cast<unsigned short>(std::clamp(out[3 * x + c], 0, kMaxValue));
      }
    }
  }
}

void appendInformation(LookModel& model, std::vector<std::string>& titles, std::vector<std::string>& values) {
  titles.emplace_back("Target Color Space");
  values.push_back(model.getTargetColorSpaceName());
  titles.emplace_back("CDL Param.");
  values.emplace_back(model.hasDefaultCdl() ? "default" : "custom");
  titles.emplace_back("Video Param.");
  values.emplace_back(model.hasDefaultVideoParameters() ? "default" : "custom");
  titles.emplace_back("3D LUT ");
  values.push_back(model.isUserLutLoaded() ? model.getUserLutName() : "none");
}

}  // namespace

LookPreviewRenderer::LookPreviewRenderer(sefra::Gpu* gpu)
    : mGpu(gpu), mSourceImage(std::make_unique<Tobel::img<unsigned short>>()) {
  LookPreviewPicture::paint(*mSourceImage);
}

LookPreviewRenderer::~LookPreviewRenderer() = default;

sefra::Texture LookPreviewRenderer::render(const std::string& path, std::vector<std::string>& titles,
                                           std::vector<std::string>& values) {
  Tobel::img<unsigned short> output;
  applyLook(path, output, titles, values);
  sefra::Texture texture(mGpu);
  throwOnError(texture.create(output.dx(), output.dy(), output.dc(), GL_TEXTURE_RECTANGLE, GL_LINEAR, GL_NEAREST,
                              GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE));
  throwOnError(TransitionNode::imageToTexture(output, texture));
  return texture;
}

void LookPreviewRenderer::applyLook(const std::string& path, Tobel::img<unsigned short>& output,
                                    std::vector<std::string>& titles, std::vector<std::string>& values) {
  LookModel model;
  model.loadLookFile(path);
  CameraImageCore::CameraRefValueCalculator calculator(kMaxValue, kLutEntries, kInterleaved, kLut3dSize,
                                                       kMatrixFractionBits);
  initCalculator(calculator, model);
  {
    std::lock_guard<std::mutex> lock(mSourceMutex);
    allocateLike(output, mSourceImage->dc(), mSourceImage->dy(), mSourceImage->dx());
    output.copy(*mSourceImage);
    processPixels(calculator, *mSourceImage, output);
  }
  appendInformation(model, titles, values);
}

void LookPreviewRenderer::setSourceImage(sefra::Texture& texture) {
  if (texture.getColorPlanes() < 3) return;
  auto copy = std::make_unique<Tobel::img<unsigned short>>();
  try {
    allocateLike(*copy, texture.getColorPlanes(), texture.getHeight(), texture.getWidth());
  } catch (const ErrorValue&) {
    return;
  }
  if (TransitionNode::textureToImage(texture, *copy).isError) return;
  std::lock_guard<std::mutex> lock(mSourceMutex);
  mSourceImage = std::move(copy);
}

}  // namespace LMR
