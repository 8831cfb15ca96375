/*
 * Keeps one process-wide choice of kernel set and routes size queries, downsampling calls and
 * colour matrices to it. setLib fills a table of function pointers and an AltiCode in a single
 * State; the matrix-based downsampling entries check the filter shapes, pack the filters into flat
 * arrays and call through a table slot, which also receives AltiCode and debug level from that
 * State. The colour matrix entries pick their function by library id instead, since the table has
 * no slot for them. setLib has to select another set before downsampling, because the initial pure
 * C state has an empty table and refuses with -1.
 */
#include "tobel/kernels/LibManager.h"

#include <cstdlib>
#include <cstring>

#include "base/DiagnosticUtilities.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/Stopwatch.h"
#include "tobel/ReportError.h"
#include "tobel/kernels/ColourMatrix.h"
#include "tobel/kernels/PolyphaseDownsample.h"
#include "tobel/kernels/SseColourMatrix.h"
#include "tobel/kernels/SseDownsample.h"
#include "tobel/matrix.h"

namespace {

constexpr size_t kTempAlignment = 4096;

// Starts out consistent with LibPureC (id 0, AltiCode 0, null slots), so setLib(LibPureC) on a
// fresh process can return early without setting anything. tempBlock is the pointer to free,
// tempAligned the one handed out, and tempSize is 0 while no buffer is held.
struct State {
  uint32_t id = LibManager::LibPureC;
  unsigned char altiCode = 0;
  int32_t dbgLvl = 0;
  LibManager::FunctionTable table{};
  size_t tempSize = 0;
  void* tempBlock = nullptr;
  void* tempAligned = nullptr;
};

// The function-local static is built on first use, so a call from another file's static
// initialiser still finds a constructed State.
State& state() {
  static State s;
  return s;
}

// Initialised by position, so the entries must follow the slot order of FunctionTable. The four
// queries share one type, as do the four kernels; two swapped entries would compile and run the
// wrong function.
const LibManager::FunctionTable kPlainSet = {LibAltivec_GetInputSize0403_16, GetInputSize0403_24, GetInputSize0803_24,
                                             GetInputSize0808_24, Downsample0403, Downsample0403_24,
                                             Downsample0803_24, Filter0808_24};
#ifdef __SSE2__
const LibManager::FunctionTable kSseSet = {LibSSE_GetInputSize0403_16, LibSSE_GetInputSize0403_24,
                                           LibSSE_GetInputSize0803_24, SSE_GetInputSize0808_24,
                                           LibSSE_Downsample0403, LibSSE_Downsample0403_24,
                                           LibSSE_Downsample0803_24, LibSSE_Filter0808_24};
#else
// Without SSE2 the set is all null: LibSSE can still be selected, but its queries and downsampling
// calls are refused by the null checks.
const LibManager::FunctionTable kSseSet{};
#endif

// Copies a filter matrix into rows back to back; false (logged) when its
// shape differs from rows x taps.
bool copyFilters(const char* entry, const Tobel::matrix<double>& h, const Tobel::matrix<double>& v, int rows,
                 const int* lengths, int lengthCount, double* hOut, double* vOut, int& taps) {
  if (h.aoi().dx != v.aoi().dx) {
    logError("LibManager::%s(): kernel size mismatch", entry);
    return false;
  }
  // Each row is one phase, and the callers' arrays have room for exactly this many rows.
  if (h.aoi().dy != rows || v.aoi().dy != rows) {
    logError("LibManager::%s(): kernel size must be %dxN", entry, rows);
    return false;
  }
  // The length must be accepted before the copy, because hOut and vOut have room for at most 24
  // taps per row. taps is already set when a length is refused, so it is meaningful to callers
  // only after true.
  taps = h.aoi().dx;
  bool supported = false;
  for (int i = 0; i < lengthCount; ++i) supported = supported || lengths[i] == taps;
  if (!supported) {
    logError("LibManager::%s(): unsupported filter length %ld", entry, static_cast<long>(taps));
    return false;
  }
  // Rows are packed at the actual length, not at the capacity of 24: with 16 taps, row 1 starts at
  // index 16 and row 2 at 32.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < taps; ++c) {
      hOut[r * taps + c] = h.line(r)[c];
      vOut[r * taps + c] = v.line(r)[c];
    }
  return true;
}

// Forwards the parameters of LUMORA_MANAGER_BUFFER_ARGS by name, so it works only where these
// names are declared. The order is uneven: the input has valid before max, the output max before
// valid, and swapped size_t values would still compile.
#define LUMORA_MANAGER_BUFFER_ARGUMENTS                                                                            \
  inBuffer, inSize, inPitch, inValidX, inValidY, inMaxX, inMaxY, outBuffer, outSize, outPitch, outMaxX, outMaxY, \
      outValidX, outValidY, temp, tempSize

// The four raw downsampling entries end here. A null slot, as under LibPureC or an invalid id,
// gives -1 before any buffer is touched; otherwise the slot's result is returned unchanged.
int32_t callSlot(LibManager::DownsampleFunction slot, const char* name, LUMORA_MANAGER_BUFFER_ARGS, const double* h,
                 const double* v) {
  if (!slot) {
    logError("LibManager::%s() : library function is NULL for LibID %ld", name, static_cast<long>(state().id));
    return -1;
  }
  return slot(LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v, state().altiCode, state().dbgLvl);
}

// kernelSize serves only the message; the slot's last argument is the debug level from State,
// where the public queries take the kernel size.
int32_t callQuery(LibManager::InputSizeFunction slot, const char* entry, int32_t kernelSize, size_t outValidX,
                  size_t outValidY, size_t* outMinX, size_t* outMinY, size_t* tempSize, size_t* inValidX,
                  size_t* inValidY, size_t* inMinX, size_t* inMinY) {
  if (!slot) {
    logError("LibManager::%s(): not implemented for LibID %ld and kernel size %ld", entry,
             static_cast<long>(state().id), static_cast<long>(kernelSize));
    return -1;
  }
  return slot(outValidX, outValidY, outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY, state().dbgLvl);
}

// A plane's kernel geometry: AOI start, line length in bytes, AOI size.
struct Plane {
  // size counts a full pitch for each line, the last included: a pitch of 256 bytes and 10 lines
  // give 2560. The colour matrix calls build it from the R plane alone, so G and B must share that
  // pitch and AOI size.
  explicit Plane(const Tobel::matrix<unsigned short>& m)
      : buffer(m.line(0)),
        pitch(static_cast<size_t>(m.aoiLineLen())),
        size(pitch * static_cast<size_t>(m.aoi().dy)),
        maxX(static_cast<size_t>(m.aoi().dx)),
        maxY(static_cast<size_t>(m.aoi().dy)) {}
  unsigned short* buffer;
  size_t pitch, size, maxX, maxY;
};

// The kernel call is written as the result argument, so it has finished before this body runs and
// the elapsed time covers it. Failures are logged at any debug level, timings only when the level
// is not 0.
int32_t finish(const char* entry, int32_t result, const Stopwatch& watch) {
  if (result != 0)
    logError("LibManager::%s() return value = %ld", entry, static_cast<long>(result));
  else if (state().dbgLvl != 0)
    logDebug("LibManager::%s() complete, need %1.1f ms", entry, watch.elapsedSeconds() * 1000.0);
  return result;
}

}  // namespace

void LibManager::setLib(uint32_t id) {
  State& s = state();
  if (id == s.id) return;
  // Stored before the switch, so an invalid id is kept too: later refusals name it, and repeating
  // the same invalid id returns above without a second error.
  s.id = id;
  switch (id) {
    case LibPureC:
      s.table = {};
      s.altiCode = 0;
      logDebug("Using LibPureC functions.");
      break;
    case LibAltivec:
      s.table = kPlainSet;
      s.altiCode = 1;
      logDebug("Using LibAltivec functions.");
      break;
    case LibAltivecInC:
      // The same functions as for LibAltivec; only the AltiCode passed to them differs, 0 instead
      // of 1.
      s.table = kPlainSet;
      s.altiCode = 0;
      logDebug("Using LibAltivecInC functions.");
      break;
    case LibSSE:
      s.table = kSseSet;
      logDebug("Using LibSSE functions.");
      s.altiCode = 1;
      break;
    default:
      s.table = {};
      s.altiCode = 0;
      logError("LibManager::setLib(): internal error: invalid library ID %ld", static_cast<long>(id));
  }
}

void LibManager::setDebugLevel(int32_t level) { state().dbgLvl = level; }
int32_t LibManager::debugLevel() { return state().dbgLvl; }
uint32_t LibManager::libraryId() { return state().id; }
unsigned char LibManager::altiCode() { return state().altiCode; }
// Returns a reference into State, so a held reference shows the new slots after the next setLib.
const LibManager::FunctionTable& LibManager::table() { return state().table; }

// Keeps one buffer keyed by its exact size: a request for 1000 bytes after one for 2000
// reallocates rather than reusing the larger block. Pointers returned earlier dangle after such a
// change. Size 0 with no buffer held matches tempSize and returns null without an allocation.
void* LibManager::GetDownSampleTemp(size_t size, int32_t dbgLvl) {
  State& s = state();
  // A hit hands the buffer back with whatever its last user left in it; only a fresh one is
  // zeroed.
  if (size == s.tempSize) return s.tempAligned;
  if (dbgLvl > 0)
    logDebug("LibManager::GetDownSampleTemp(%zu): MemSize=%zu, allocate new temp buffer", size, s.tempSize);
  // The old block is released before the new one is requested, so the two never coexist. free
  // takes tempBlock because tempAligned may point inside the block.
  if (s.tempBlock) {
    std::free(s.tempBlock);
    s.tempBlock = nullptr;
    s.tempAligned = nullptr;
    s.tempSize = 0;
  }
  const ErrorValue e = allocateAligned(&s.tempBlock, &s.tempAligned, size, kTempAlignment);
  if (e.isError) {
    Tobel::reportError(e.message);
    s.tempBlock = nullptr;
    s.tempAligned = nullptr;
    s.tempSize = 0;
    return nullptr;
  }
  std::memset(s.tempAligned, 0, size);
  // Recorded only on success, so a size that failed is tried again on the next call.
  s.tempSize = size;
  return s.tempAligned;
}

int32_t LibManager::GetInputSize0403(size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                                     size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX,
                                     size_t* inMinY, int32_t kernelSize) {
  // Sizes other than 16 and 24 stop here, so the slot choice below can take anything that is not
  // 16 as 24.
  if (kernelSize != 16 && kernelSize != 24) {
    logError("LibManager::GetInputSize0403(): no SIMD implementation for kernel size %ld", static_cast<long>(kernelSize));
    return -1;
  }
  return callQuery(kernelSize == 16 ? table().getInputSize0403_16 : table().getInputSize0403_24, "GetInputSize0403",
                   kernelSize, outValidX, outValidY, outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY);
}

int32_t LibManager::GetInputSize0803(size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                                     size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX,
                                     size_t* inMinY, int32_t kernelSize) {
  if (kernelSize != 24) {
    logError("LibManager::GetInputSize0803(): no SIMD implementation for kernel size %ld", static_cast<long>(kernelSize));
    return -1;
  }
  return callQuery(table().getInputSize0803_24, "GetInputSize0803", kernelSize, outValidX, outValidY, outMinX, outMinY,
                   tempSize, inValidX, inValidY, inMinX, inMinY);
}

int32_t LibManager::GetInputSize0808(size_t outValidX, size_t outValidY, size_t* outMinX, size_t* outMinY,
                                     size_t* tempSize, size_t* inValidX, size_t* inValidY, size_t* inMinX,
                                     size_t* inMinY, int32_t kernelSize) {
  if (kernelSize != 24) {
    logError("LibManager::GetInputSize0808(): no SIMD implementation for kernel size %ld", static_cast<long>(kernelSize));
    return -1;
  }
  return callQuery(table().getInputSize0808_24, "GetInputSize0808", kernelSize, outValidX, outValidY, outMinX, outMinY,
                   tempSize, inValidX, inValidY, inMinX, inMinY);
}

// cycle is the number of inputs for 3 outputs. A kernel size of 16 is accepted with cycle 4 but
// refused by GetInputSize0803 with cycle 8.
int32_t LibManager::GetInputSize0N03(int cycle, size_t outValidX, size_t outValidY, size_t* outMinX,
                                     size_t* outMinY, size_t* tempSize, size_t* inValidX, size_t* inValidY,
                                     size_t* inMinX, size_t* inMinY, int32_t kernelSize) {
  if (cycle == 4)
    return GetInputSize0403(outValidX, outValidY, outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY,
                            kernelSize);
  if (cycle == 8)
    return GetInputSize0803(outValidX, outValidY, outMinX, outMinY, tempSize, inValidX, inValidY, inMinX, inMinY,
                            kernelSize);
  logError("LibManager::GetInputSize0N03() : no implementation of %ld:3 downsampling", static_cast<long>(cycle));
  return -1;
}

int32_t LibManager::downsample0403(LUMORA_MANAGER_BUFFER_ARGS, const Tobel::matrix<double>& hFilter,
                                   const Tobel::matrix<double>& vFilter) {
  // Room for the longest filter, 3 phases of 24 taps = 72 values; with 16 taps only the first 48
  // are filled. The arrays live in this stack frame, so a kernel must not keep the pointers after
  // returning.
  double h[3 * 24], v[3 * 24];
  int taps = 0;
  const int lengths[] = {16, 24};
  if (!copyFilters("downsample0403", hFilter, vFilter, 3, lengths, 2, h, v, taps)) return -1;
  return taps == 16 ? downsample0403_16(LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v)
                    : downsample0403_24(LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v);
}

int32_t LibManager::downsample0803(LUMORA_MANAGER_BUFFER_ARGS, const Tobel::matrix<double>& hFilter,
                                   const Tobel::matrix<double>& vFilter) {
  double h[3 * 24], v[3 * 24];
  int taps = 0;
  const int lengths[] = {24};
  if (!copyFilters("downsample0803", hFilter, vFilter, 3, lengths, 1, h, v, taps)) return -1;
  return downsample0803_24(LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v);
}

int32_t LibManager::downsample0808(LUMORA_MANAGER_BUFFER_ARGS, const Tobel::matrix<double>& hFilter,
                                   const Tobel::matrix<double>& vFilter) {
  // Eight phase rows of 24 taps, 192 values each, matching the row count of 8 given to
  // copyFilters.
  double h[8 * 24], v[8 * 24];
  int taps = 0;
  const int lengths[] = {24};
  if (!copyFilters("downsample0808", hFilter, vFilter, 8, lengths, 1, h, v, taps)) return -1;
  return downsample0808_24(LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v);
}

int32_t LibManager::downsample0N03(int cycle, LUMORA_MANAGER_BUFFER_ARGS, const Tobel::matrix<double>& hFilter,
                                   const Tobel::matrix<double>& vFilter) {
  if (cycle == 4) return downsample0403(LUMORA_MANAGER_BUFFER_ARGUMENTS, hFilter, vFilter);
  if (cycle == 8) return downsample0803(LUMORA_MANAGER_BUFFER_ARGUMENTS, hFilter, vFilter);
  logError("LibManager::downsample0N03() : no implementation of %ld:3 downsampling", static_cast<long>(cycle));
  return -1;
}

int32_t LibManager::downsample0403_16(LUMORA_MANAGER_BUFFER_ARGS, const double* h, const double* v) {
  return callSlot(table().downsample0403_16, "downsample0403_16", LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v);
}
int32_t LibManager::downsample0403_24(LUMORA_MANAGER_BUFFER_ARGS, const double* h, const double* v) {
  return callSlot(table().downsample0403_24, "downsample0403_24", LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v);
}
int32_t LibManager::downsample0803_24(LUMORA_MANAGER_BUFFER_ARGS, const double* h, const double* v) {
  return callSlot(table().downsample0803_24, "downsample0803_24", LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v);
}
int32_t LibManager::downsample0808_24(LUMORA_MANAGER_BUFFER_ARGS, const double* h, const double* v) {
  return callSlot(table().downsample0808_24, "downsample0808_24", LUMORA_MANAGER_BUFFER_ARGUMENTS, h, v);
}

int32_t LibManager::MatShade(const Tobel::matrix<unsigned short>& outR, const Tobel::matrix<unsigned short>& outG,
                             const Tobel::matrix<unsigned short>& outB, const Tobel::matrix<unsigned short>& inR,
                             const Tobel::matrix<unsigned short>& inG, const Tobel::matrix<unsigned short>& inB,
                             const Tobel::matrix<unsigned short>& shdR, const Tobel::matrix<unsigned short>& shdG,
                             const Tobel::matrix<unsigned short>& shdB, const double matrix[9]) {
  Stopwatch watch;
  const State& s = state();
  // The pure C member takes the matrices themselves; the members below get raw pointers with the
  // geometry of the R planes.
  if (s.id == LibPureC) {
    if (s.dbgLvl != 0) logDebug("LibManager::MatShade(): calling LibPureC_MatShade");
    watch.start();
    return finish("MatShade", LibPureC_MatShade(outR, outG, outB, inR, inG, inB, shdR, shdG, shdB, matrix), watch);
  }
  const bool sse = s.id == LibSSE;
#ifndef __SSE2__
  // Without SSE2 the switch to the SSE member below is compiled out, so this id would otherwise
  // run the LibAltivec function.
  if (sse) {
    logError("LibManager::MatShade() : library function is NULL for LibID %ld", static_cast<long>(s.id));
    return -1;
  }
#endif
  // Catches an invalid id that setLib has stored.
  if (s.id != LibAltivec && s.id != LibAltivecInC && !sse) {
    logError("LibManager::MatShade() : library function is NULL for LibID %ld", static_cast<long>(s.id));
    return -1;
  }
  if (s.dbgLvl != 0)
    logDebug(sse ? "LibManager::MatShade(): calling LibSSE_MatShade(AltiCode=%ld)"
                 : "LibManager::MatShade(): calling LibAltivec_MatShade(AltiCode=%ld)",
             static_cast<long>(s.altiCode));
  watch.start();
  const Plane in(inR), shd(shdR), out(outR);
  // auto fixes the pointer type here, so the SSE member must have the same signature to be
  // assigned below.
  auto member = LibAltivec_Mat33Shade;
#ifdef __SSE2__
  if (sse) member = LibSSE_MatShade;
#endif
  // in.maxX and in.maxY are passed a second time as the valid size, so the whole input AOI is
  // processed and the shading and output planes must be at least that large.
  return finish("MatShade",
                member(inR.line(0), inG.line(0), inB.line(0), in.size, in.pitch, in.maxX, in.maxY, shdR.line(0),
                       shdG.line(0), shdB.line(0), shd.size, shd.pitch, shd.maxX, shd.maxY, outR.line(0),
                       outG.line(0), outB.line(0), out.size, out.pitch, out.maxX, out.maxY, in.maxX, in.maxY, matrix,
                       s.altiCode, s.dbgLvl),
                watch);
}

int32_t LibManager::MatOffs(const Tobel::matrix<unsigned short>& outR, const Tobel::matrix<unsigned short>& outG,
                            const Tobel::matrix<unsigned short>& outB, const Tobel::matrix<unsigned short>& inR,
                            const Tobel::matrix<unsigned short>& inG, const Tobel::matrix<unsigned short>& inB,
                            const double matrix[9], const double offsets[3]) {
  Stopwatch watch;
  const State& s = state();
  // Stays false without SSE2, which makes the id test below refuse LibSSE.
  bool sse = false;
#ifdef __SSE2__
  sse = s.id == LibSSE;
#endif
  // Ids 0 to 2 pass: LibPureC has no branch of its own here and runs LibAltivec_MatOffs with
  // AltiCode 0. Id 3 passes only with SSE2, and higher ids are refused.
  if (s.id > LibAltivecInC && !sse) {
    logError("LibManager::MatOffs() : library function is NULL for LibID %ld", static_cast<long>(s.id));
    return -1;
  }
  if (s.dbgLvl != 0) {
    if (sse)
      logDebug("LibManager::MatOffs(): calling LibSSE_MatOffs()");
    else
      logDebug("LibManager::MatOffs(): calling LibAltivec_MatOffs(AltiCode=%ld)", static_cast<long>(s.altiCode));
  }
  watch.start();
  const Plane in(inR), out(outR);
  auto member = LibAltivec_MatOffs;
#ifdef __SSE2__
  if (sse) member = LibSEE_MatOffs;
#endif
  return finish("MatOffs",
                member(inR.line(0), inG.line(0), inB.line(0), in.size, in.pitch, in.maxX, in.maxY, outR.line(0),
                       outG.line(0), outB.line(0), out.size, out.pitch, out.maxX, out.maxY, in.maxX, in.maxY, matrix,
                       offsets, s.altiCode, s.dbgLvl),
                watch);
}
