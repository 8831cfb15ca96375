#include "OcioFile.h"

#include <OpenColorIO/OpenColorIO.h>

#include <algorithm>
#include <vector>

#include "FidelityPicture.h"
#include "base/ErrorValue.h"

namespace OCIO = OCIO_NAMESPACE;

namespace LookFidelity {

namespace {

constexpr double kFullScale = 65535.0;

}  // namespace

FidelityPicture OcioFile::apply(const std::string& path, const FidelityPicture& picture) {
  std::vector<float> values(picture.samples());
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(picture[i] / kFullScale);
  try {
    // OpenColorIO keeps what it read of a path; the paths rewrite their
    // files under the same names for every look.
    OCIO::ClearAllCaches();
    OCIO::FileTransformRcPtr transform = OCIO::FileTransform::Create();
    transform->setSrc(path.c_str());
    // Tetrahedral, as the viewer's program and the colour core interpolate
    // the look's own table: a LUT is then measured against the viewer by
    // what it holds, not by how another reader chooses to interpolate it.
    transform->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
    // A ColorDecisionList holds one decision here: the first. The ASC style
    // clamps each stage to the signal range, as grading systems apply a CDL.
    transform->setCCCId("0");
    transform->setCDLStyle(OCIO::CDL_ASC);
    OCIO::ConstProcessorRcPtr processor = OCIO::Config::CreateRaw()->getProcessor(transform);
    OCIO::PackedImageDesc image(values.data(), picture.width(), picture.height(), 3);
    processor->getDefaultCPUProcessor()->apply(image);
  } catch (const OCIO::Exception& error) {
    throw ErrorValue("OpenColorIO: %s", error.what());
  }
  FidelityPicture result(picture.width(), picture.height());
  // A picture holds the signal range only: a LUT reaching past white (the
  // normalisation's gain) is clamped as the viewer clamps it.
  for (size_t i = 0; i < values.size(); ++i) result[i] = std::clamp(values[i] * kFullScale, 0.0, kFullScale);
  return result;
}

OcioFile::Cdl OcioFile::readCdl(const std::string& path) {
  Cdl cdl{};
  try {
    OCIO::ClearAllCaches();
    const OCIO::CDLTransformRcPtr transform = OCIO::CDLTransform::CreateFromFile(path.c_str(), "0");
    transform->getSlope(cdl.slope);
    transform->getOffset(cdl.offset);
    transform->getPower(cdl.power);
    cdl.saturation = transform->getSat();
  } catch (const OCIO::Exception& error) {
    throw ErrorValue("OpenColorIO: %s", error.what());
  }
  return cdl;
}

}  // namespace LookFidelity
