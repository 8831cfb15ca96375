/*
 * Applies a look to 16-bit pictures on the CPU through a calculator set up once from the look
 * model. The constructor fills the calculator, apply then splits a picture into bands of rows, and
 * applyToRows converts each band line by line. Errors raised inside the colour core are caught by
 * cicAttempt and passed on by throwOnError. The static helpers allocate such pictures and move a
 * finished one into a texture.
 */
#include "app/look/CpuLook.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/errors/cicAttempt.h"
#include "colorcore/processing/cicCameraRefValueCalculator.h"
#include "sefra/GlTurn.h"
#include "sefra/Texture.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureCopies.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace LMR {

namespace {

// The calculator's set-up: 16-bit codes, 1D LUTs over every code, the
// 33-point look LUT and 13 fraction bits in the fixed-point matrix.
constexpr int32_t kMaxValue = 65535;
// One entry for each code from 0 to kMaxValue, hence one more than kMaxValue.
constexpr int32_t kLutEntries = 65536;
constexpr int32_t kInterleaved = 0;
constexpr int32_t kLut3dSize = 33;
constexpr int32_t kMatrixFractionBits = 13;
// Rows per band of a picture shared out over the pool.
constexpr int32_t kLookBandRows = 8;

}  // namespace

CpuLook::CpuLook(LookModel& model)
    : mCalculator(std::make_unique<CameraImageCore::CameraRefValueCalculator>(kMaxValue, kLutEntries, kInterleaved,
                                                                              kLut3dSize, kMatrixFractionBits)),
      mRows(model.getCameraImageCore()->parallelRows()) {
  throwOnError(CameraImageCore::cicAttempt([&] {
    // The two node ids bound the stretch of the colour pipeline that the calculator covers.
    mCalculator->init(model.getCameraImageCore(), CameraImageCore::NodeId::kCdlPreLuts,
                      CameraImageCore::NodeId::kNormalisation, nullptr, 0);
  }));
}

// Defined here because the header only declares the calculator's class, and unique_ptr needs the
// complete type to delete it.
CpuLook::~CpuLook() = default;

void CpuLook::apply(const Tobel::img<unsigned short>& source, Tobel::img<unsigned short>& output) const {
  if (source.dc() < 3 || output.dc() < 3 || output.dx() != source.dx() || output.dy() != source.dy())
    throw ErrorValue("The look needs two RGB pictures of one size.");
  // Rounds up so that leftover rows get a band: 20 rows give 27 / 8 = 3 bands, the last covering
  // rows 16 to 19.
  const int32_t bands = (source.dy() + kLookBandRows - 1) / kLookBandRows;
  // The pool's threads are waited for: the OpenGL turn is free meanwhile.
  std::optional<sefra::GlTurn::Pause> pause;
  // The pause lasts until the function is left, also when throwOnError throws. Without a pool the
  // work stays on this thread and the turn is kept.
  if (mRows.isParallel()) pause.emplace();
  throwOnError(CameraImageCore::cicAttempt([&] {
    mRows.run(bands, [&](int band) {
      const int32_t first = band * kLookBandRows;
      applyToRows(source, output, first, std::min(first + kLookBandRows, source.dy()));
    });
  }));
}

// Handles rows first up to but not including end. Bands may run at the same time: each call has
// its own buffers and writes only its own rows, while the calculator is shared.
void CpuLook::applyToRows(const Tobel::img<unsigned short>& source, Tobel::img<unsigned short>& output, int32_t first,
                          int32_t end) const {
  const int32_t width = source.dx();
  // The calculator takes interleaved colours, whereas the pictures keep them in planes: plane 1 of
  // pixel 2 lands at 3 * 2 + 1 = 7. The cast makes the size multiplication run in size_t.
  std::vector<int32_t> in(3 * static_cast<size_t>(width));
  std::vector<int32_t> out(in.size());
  for (int32_t y = first; y < end; ++y) {
    for (int c = 0; c < 3; ++c) {
      const unsigned short* line = source[c].line(y);
      for (int32_t x = 0; x < width; ++x) in[3 * x + c] = line[x];
    }
    mCalculator->processArray(in.data(), out.data(), width, false);
    // Clamped rather than cut to 16 bits, so that a result just past white
    // stays white.
    for (int c = 0; c < 3; ++c) {
      unsigned short* line = output[c].line(y);
      // A result of 65540 is stored as 65535, where a plain cast would wrap it to 4; negative
      // results become 0.
      for (int32_t x = 0; x < width; ++x) line[x] = static_cast<unsigned short>(std::clamp(out[3 * x + c], 0, kMaxValue));
    }
  }
}

void CpuLook::allocate(Tobel::img<unsigned short>& image, int32_t planes, int32_t height, int32_t width) {
  Kova::Memory::StandardMemAllocator allocator;
  image.adjust(planes, height, width, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
}

// The texture takes its size and channel count from the picture, and has to be created before the
// pixels can be copied in.
sefra::Texture CpuLook::upload(sefra::Gpu* gpu, const Tobel::img<unsigned short>& picture) {
  sefra::Texture texture(gpu);
  // Rectangle textures do not support repeat wrapping, so both directions clamp to the edge.
  throwOnError(texture.create(picture.dx(), picture.dy(), picture.dc(), sefra::kTextureRectangle, sefra::kFilterLinear,
                              sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge));
  throwOnError(sefra::imageToTexture(picture, texture));
  return texture;
}

}  // namespace LMR
