#pragma once

#include <cstddef>
#include <cstdint>

namespace Tobel {
template <class T>
class matrix;
}

// The process-wide frame of the kernel library: the chosen implementation
// set (library id), its table of downsampling functions, AltiCode, the debug
// level and one cached temporary buffer. Entry points check their arguments,
// forward to the set and log refusals at error level. Used from one thread at
// a time.
class LibManager {
 public:
  enum LibraryId : uint32_t { LibPureC = 0, LibAltivec = 1, LibAltivecInC = 2, LibSSE = 3 };

  using InputSizeFunction = int32_t (*)(size_t, size_t, size_t*, size_t*, size_t*, size_t*, size_t*, size_t*,
                                        size_t*, int32_t);
  using DownsampleFunction = int32_t (*)(const uint16_t*, size_t, size_t, size_t, size_t, size_t, size_t, uint16_t*,
                                         size_t, size_t, size_t, size_t, size_t, size_t, void*, size_t,
                                         const double*, const double*, unsigned char, int32_t);

  // The eight slots, in storage order.
  struct FunctionTable {
    InputSizeFunction getInputSize0403_16, getInputSize0403_24, getInputSize0803_24, getInputSize0808_24;
    DownsampleFunction downsample0403_16, downsample0403_24, downsample0803_24, downsample0808_24;
  };

  static void setLib(uint32_t id);
  static void setDebugLevel(int32_t level);
  static int32_t debugLevel();
  static uint32_t libraryId();
  static unsigned char altiCode();
  static const FunctionTable& table();

  // The cached temporary buffer, aligned to 4096 bytes and zero-filled when
  // (re)allocated for a new size; null when allocation fails.
  static void* GetDownSampleTemp(size_t size, int32_t dbgLvl);

  // Size queries with the kernel size (16 or 24) in place of the debug level.
  static int32_t GetInputSize0403(size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                                  size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX,
                                  size_t* inMinY, int32_t kernelSize);
  static int32_t GetInputSize0803(size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                                  size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX,
                                  size_t* inMinY, int32_t kernelSize);
  static int32_t GetInputSize0808(size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                                  size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX,
                                  size_t* inMinY, int32_t kernelSize);
  static int32_t GetInputSize0N03(int cycle, size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                                  size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX,
                                  size_t* inMinY, int32_t kernelSize);

  // Downsampling with the phase filters as matrices: one row per phase, one
  // column per tap; the first filter runs horizontally, the second vertically.
#define LUMORA_MANAGER_BUFFER_ARGS                                                                                 \
  const uint16_t *inBuffer, size_t inSize, size_t inPitch, size_t inValidX, size_t inValidY, size_t inMaxX,       \
      size_t inMaxY, uint16_t *outBuffer, size_t outSize, size_t outPitch, size_t outMaxX, size_t outMaxY,         \
      size_t outValidX, size_t outValidY, void *temp, size_t tempSize
  static int32_t downsample0403(LUMORA_MANAGER_BUFFER_ARGS, const Tobel::matrix<double>& hFilter,
                                const Tobel::matrix<double>& vFilter);
  static int32_t downsample0803(LUMORA_MANAGER_BUFFER_ARGS, const Tobel::matrix<double>& hFilter,
                                const Tobel::matrix<double>& vFilter);
  static int32_t downsample0808(LUMORA_MANAGER_BUFFER_ARGS, const Tobel::matrix<double>& hFilter,
                                const Tobel::matrix<double>& vFilter);
  static int32_t downsample0N03(int cycle, LUMORA_MANAGER_BUFFER_ARGS, const Tobel::matrix<double>& hFilter,
                                const Tobel::matrix<double>& vFilter);
  // The raw slots with contiguous filter arrays.
  static int32_t downsample0403_16(LUMORA_MANAGER_BUFFER_ARGS, const double* h, const double* v);
  static int32_t downsample0403_24(LUMORA_MANAGER_BUFFER_ARGS, const double* h, const double* v);
  static int32_t downsample0803_24(LUMORA_MANAGER_BUFFER_ARGS, const double* h, const double* v);
  static int32_t downsample0808_24(LUMORA_MANAGER_BUFFER_ARGS, const double* h, const double* v);

  // Colour matrices on three planes through the set's member; 0 or the
  // member's failure (logged).
  static int32_t MatShade(const Tobel::matrix<unsigned short>& outR, const Tobel::matrix<unsigned short>& outG,
                          const Tobel::matrix<unsigned short>& outB, const Tobel::matrix<unsigned short>& inR,
                          const Tobel::matrix<unsigned short>& inG, const Tobel::matrix<unsigned short>& inB,
                          const Tobel::matrix<unsigned short>& shdR, const Tobel::matrix<unsigned short>& shdG,
                          const Tobel::matrix<unsigned short>& shdB, const double matrix[9]);
  static int32_t MatOffs(const Tobel::matrix<unsigned short>& outR, const Tobel::matrix<unsigned short>& outG,
                         const Tobel::matrix<unsigned short>& outB, const Tobel::matrix<unsigned short>& inR,
                         const Tobel::matrix<unsigned short>& inG, const Tobel::matrix<unsigned short>& inB,
                         const double matrix[9], const double offsets[3]);
};
