#include "app/DpxRenderer.h"

#include <GL/glew.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstring>

#include "base/ErrorValue.h"
#include "fileio/ImgReadOpDpx.h"
#include "gpunodes/TransitionNode.h"
#include "guicomponents/image/TobelImage.h"
#include "metadata/ImageMetaData.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDatumMap.h"
#include "sefra/Texture.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace LMR {

namespace {

void throwOnError(const ErrorValue& result) {
  if (result.isError) throw result;
}

// The read operation is closed however the render ends; its close result
// says nothing the caller could use.
class OpenDpx {
 public:
  explicit OpenDpx(const std::string& fileName) : op(fileName) { throwOnError(op.open()); }
  ~OpenDpx() { op.close(); }
  OpenDpx(const OpenDpx&) = delete;
  OpenDpx& operator=(const OpenDpx&) = delete;

  Kova::Trelo::ImgReadOpDpx op;
};

// Reads the pixels into image (sized here) and the camera header, when the
// file has one, into header.
void readDpx(OpenDpx& file, MetaDatumMap& meta, Tobel::img<unsigned short>& image, KovaRawHeader& header) {
  throwOnError(file.op.readFile(meta, false));
  const Kova::Trelo::ImageInfo info = file.op.getImageInfo(false);
  Kova::Memory::StandardMemAllocator allocator;
  image.adjust(3, info.height, info.width, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  throwOnError(file.op.readImageToImage(meta, image));
  const MetaDatum& datum = meta.find("KovaFileHeaderV3");
  if (datum.empty()) return;
  const auto stored = datum.valueAs<boost::shared_ptr<KovaRawMeta::KovaFileHeaderV3>>();
  if (stored) std::memcpy(header.fileHeader().bytes, stored->bytes, KovaRawMeta::KovaFileHeaderV3::kSize);
}

// The DPX header's frame rate, 0 when the field is unset or not a rate.
float dpxFrameRate(const MetaDatumMap& meta) {
  const MetaDatum& datum = meta.find("ImageMetaData");
  if (datum.empty()) return 0.0f;
  const auto record = datum.valueAs<boost::shared_ptr<ImageMetaData>>();
  if (!record) return 0.0f;
  const float rate = record->getFrameRate();
  return std::isfinite(rate) && rate > 0.0f && rate <= 1000.0f ? rate : 0.0f;
}

}  // namespace

DpxRenderer::DpxRenderer(sefra::Gpu* gpu) : mGpu(gpu) {}

DpxRenderer::~DpxRenderer() = default;

void DpxRenderer::renderFrame(const std::string& fileName, KovaRawHeader& header, GuiComponents::Image& target,
                              float* frameRate) {
  OpenDpx file(fileName);
  MetaDatumMap meta;
  GuiComponents::TobelImage image(mGpu);
  readDpx(file, meta, image.getTobelImage(), header);
  if (frameRate) *frameRate = dpxFrameRate(meta);
  target.copyDataFrom(image);
  // The frame leaves this thread's context complete, for the viewer's.
  glFinish();
}

std::shared_ptr<sefra::Texture> DpxRenderer::renderTexture(const std::string& fileName, KovaRawHeader& header) {
  OpenDpx file(fileName);
  MetaDatumMap meta;
  Tobel::img<unsigned short> image;
  readDpx(file, meta, image, header);
  auto texture = std::make_shared<sefra::Texture>(mGpu);
  throwOnError(texture->create(image.dx(), image.dy(), 3, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST,
                               GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE));
  throwOnError(TransitionNode::imageToTexture(image, *texture));
  return texture;
}

}  // namespace LMR
