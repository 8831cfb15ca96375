#pragma once

#include <cstdint>
#include <memory>

#include "colorcore/parallel/cicParallelRows.h"

namespace CameraImageCore {
class CameraRefValueCalculator;
}

namespace sefra {
class Gpu;
class Texture;
}  // namespace sefra

namespace Tobel {
template <class T>
class img;
}

namespace LMR {

class LookModel;

// A look model's look stages (CDL curves, CDL matrix, look 3D LUT and video
// normalisation) run on the CPU over 16-bit pictures: the small previews of
// looks and clips, where a GPU pass would cost more than it saves.
class CpuLook {
 public:
  // A snapshot of the model's look as it stands. Throws ErrorValue.
  explicit CpuLook(LookModel& model);
  CpuLook(const CpuLook&) = delete;
  CpuLook& operator=(const CpuLook&) = delete;
  ~CpuLook();

  // Planes 0 to 2 of output become the look applied to the colours of
  // source, which output must match in size; further planes keep what
  // output held. Bands of rows run on the model's thread pool when its core
  // has one. Throws ErrorValue.
  void apply(const Tobel::img<unsigned short>& source, Tobel::img<unsigned short>& output) const;

  // Sizes image for the pictures the look is applied to, with the alignment
  // the GPU read-back and upload expect. Throws ErrorValue.
  static void allocate(Tobel::img<unsigned short>& image, int32_t planes, int32_t height, int32_t width);
  // A new 16-bit rectangle texture holding picture. Throws ErrorValue.
  static sefra::Texture upload(sefra::Gpu* gpu, const Tobel::img<unsigned short>& picture);

 private:
  void applyToRows(const Tobel::img<unsigned short>& source, Tobel::img<unsigned short>& output, int32_t first,
                   int32_t end) const;

  std::unique_ptr<CameraImageCore::CameraRefValueCalculator> mCalculator;
  CameraImageCore::ParallelRows mRows;
};

}  // namespace LMR
