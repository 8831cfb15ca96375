/*
 * Runs a look, a CDL followed by a 3D LUT, through OpenColorIO on the CPU. State holds the config,
 * the LUT and two source images, made once per peer. The methods that return triples copy a source
 * image into the shared pixels buffer, process it there in place and return a reference to it, so
 * each call overwrites the result of the one before. The image path is separate: prepareImageLook
 * stores a processor that applyToImage then uses.
 */
#include "support/colorcore/OcioLookPeer.h"

#include <OpenColorIO/OpenColorIO.h>

#include <cstdint>
#include <fstream>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookOutputs.h"
#include "colorcore/cores/cicNoCamImageCore.h"

namespace OCIO = OCIO_NAMESPACE;
using namespace CameraImageCore;

namespace {

constexpr int kGrid = LookOutputs::kLatticeSize;
constexpr int kSamples = LookOutputs::kPreLutSize;

OCIO::CDLTransformRcPtr cdlTransform(double slopeRed) {
  OCIO::CDLTransformRcPtr cdl = OCIO::CDLTransform::Create();
  const double slope[3] = {slopeRed, 1.0, 1.0};
  const double offset[3] = {0.0, 0.0, 0.0};
  cdl->setSlope(slope);
  cdl->setOffset(offset);
  cdl->setPower(OcioLookPeer::kPowers);
  return cdl;
}

// CreateRaw hands out a read-only config, hence the editable copy. With its processor cache off,
// asking twice for the same slope builds the processor twice.
OCIO::ConstConfigRcPtr uncachedConfig() {
  OCIO::ConfigRcPtr config = OCIO::Config::CreateRaw()->createEditableCopy();
  config->setProcessorCacheFlags(OCIO::PROCESSOR_CACHE_OFF);
  return config;
}

// The look LUT of the default look as an OpenColorIO 3D LUT.
OCIO::Lut3DTransformRcPtr lookLutTransform() {
  NoCamImageCore core(1, 3);
  std::vector<uint16_t> lut(3 * kGrid * kGrid * kGrid);
  core.get3DLut16(NodeId::kLookLut, kGrid, lut.data(), 0, 65535);
  OCIO::Lut3DTransformRcPtr transform = OCIO::Lut3DTransform::Create(kGrid);
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      for (int k = 0; k < kGrid; ++k) {
        // The last index, blue, runs fastest and red slowest. On a 33-point lattice the point (0,
        // 1, 2) starts at 3 * (33 + 2) = 105.
        const size_t at = 3 * ((static_cast<size_t>(i) * kGrid + j) * kGrid + k);
        transform->setValue(i, j, k, lut[at] / 65535.0f, lut[at + 1] / 65535.0f, lut[at + 2] / 65535.0f);
      }
    }
  }
  return transform;
}

// Lists the points in the same order as the LUT, so the triple at a given position is the input of
// the LUT entry at that position.
std::vector<float> gridImage() {
  std::vector<float> image;
  image.reserve(3 * kGrid * kGrid * kGrid);
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      for (int k = 0; k < kGrid; ++k) {
        // Dividing by one less than the number of points puts the last one exactly at 1; with 33
        // points, index 8 gives 0.25.
        for (int v : {i, j, k}) image.push_back(static_cast<float>(v) / (kGrid - 1));
      }
    }
  }
  return image;
}

std::vector<float> rampImage() {
  std::vector<float> ramp(3 * kSamples);
  for (int i = 0; i < kSamples; ++i) {
    // All three channels carry the same ramp, so one pass samples the red, green and blue curves
    // together.
    for (int c = 0; c < 3; ++c) ramp[3 * i + c] = static_cast<float>(i) / (kSamples - 1);
  }
  return ramp;
}

OCIO::ConstCPUProcessorRcPtr cpuProcessor(const OCIO::ConstConfigRcPtr& config, const OCIO::ConstTransformRcPtr& t) {
  return config->getProcessor(t)->getDefaultCPUProcessor();
}

void applyProcessor(const OCIO::ConstConfigRcPtr& config, const OCIO::ConstTransformRcPtr& t,
                    std::vector<float>& pixels) {
  OCIO::ConstCPUProcessorRcPtr cpu = cpuProcessor(config, t);
  // Describes the vector as an image one line high, without copying it, so apply writes the
  // results over the input.
  OCIO::PackedImageDesc desc(pixels.data(), static_cast<long>(pixels.size() / 3), 1, 3);
  cpu->apply(desc);
}

}  // namespace

struct OcioLookPeer::State {
  OCIO::ConstConfigRcPtr config = uncachedConfig();
  OCIO::Lut3DTransformRcPtr lut = lookLutTransform();
  const std::vector<float> grid = gridImage();
  const std::vector<float> ramp = rampImage();
  std::vector<float> pixels;
  OCIO::ConstCPUProcessorRcPtr imageLook;
};

OcioLookPeer::OcioLookPeer() : state(std::make_unique<State>()) {}

// Defaulted here, where State is a complete type, because unique_ptr needs that to delete it.
OcioLookPeer::~OcioLookPeer() = default;

namespace {

OCIO::GroupTransformRcPtr lookTransform(double slopeRed, const OCIO::Lut3DTransformRcPtr& lut) {
  OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
  // The group applies its transforms in the order they are appended: the CDL first, the LUT on its
  // result.
  group->appendTransform(cdlTransform(slopeRed));
  group->appendTransform(lut);
  return group;
}

}  // namespace

const std::vector<float>& OcioLookPeer::bake(double slopeRed) {
  state->pixels = state->grid;
  applyProcessor(state->config, lookTransform(slopeRed, state->lut), state->pixels);
  return state->pixels;
}

void OcioLookPeer::prepareImageLook(double slopeRed) {
  state->imageLook = cpuProcessor(state->config, lookTransform(slopeRed, state->lut));
}

// Needs an earlier prepareImageLook, since imageLook is null until then. rgb holds 3 * width *
// height floats and is overwritten.
void OcioLookPeer::applyToImage(float* rgb, long width, long height) const {
  OCIO::PackedImageDesc desc(rgb, width, height, 3);
  state->imageLook->apply(desc);
}

const std::vector<float>& OcioLookPeer::cdlOnPreLutSamples(double slopeRed) {
  state->pixels = state->ramp;
  applyProcessor(state->config, cdlTransform(slopeRed), state->pixels);
  return state->pixels;
}

const std::vector<float>& OcioLookPeer::viewerOutputs(double slopeRed) {
  // This result is replaced at once; the call is there for the work it does. The triples returned
  // come from the LUT alone and do not depend on slopeRed.
  cdlOnPreLutSamples(slopeRed);
  state->pixels = state->grid;
  applyProcessor(state->config, state->lut, state->pixels);
  return state->pixels;
}

void OcioLookPeer::bakeCube(double slopeRed, int size, const std::string& path) const {
  // The two color spaces go into a copy, so the config the other methods use stays as it was.
  OCIO::ConfigRcPtr config = state->config->createEditableCopy();
  OCIO::ColorSpaceRcPtr input = OCIO::ColorSpace::Create();
  // Given no transform, this space equals the reference space, so baking from it to "look" yields
  // the look and nothing else.
  input->setName("in");
  config->addColorSpace(input);
  OCIO::ColorSpaceRcPtr look = OCIO::ColorSpace::Create();
  look->setName("look");
  look->setTransform(lookTransform(slopeRed, state->lut), OCIO::COLORSPACE_DIR_FROM_REFERENCE);
  config->addColorSpace(look);
  OCIO::BakerRcPtr baker = OCIO::Baker::Create();
  baker->setConfig(config);
  baker->setFormat("resolve_cube");
  baker->setInputSpace("in");
  baker->setTargetSpace("look");
  baker->setCubeSize(size);
  std::ofstream out(path);
  baker->bake(out);
}
