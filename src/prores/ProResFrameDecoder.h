#pragma once

// The decoder object and its frame decode driver: checks, picture contexts,
// kernel choice, slice jobs on the worker pool.

#include <cstdint>
#include <vector>

#include "prores/ProResSliceJob.h"
#include "prores/ProResStartHook.h"

struct ProResThreadPool;

struct ProResDecoder {
  std::vector<ProResSliceJob> jobs;
  std::vector<ProResSlice> slices;
  ProResThreadPool* pool = nullptr;
  ProResStartHook startHook = nullptr;
  // The container's matrix coefficients code, for frames that name none.
  int32_t containerMatrix = 0;
};

// Null when the pool cannot be started. threadCount is used as given (1..64).
ProResDecoder* proResCreateDecoder(int32_t threadCount, ProResStartHook startHook);
void proResDestroyDecoder(ProResDecoder* decoder);

// mode 1..11 (full, half height or field, half, ... eighth). Returns the
// frame size or a negative ProResStatus; opaque, when given, receives
// whether the decoded alpha was at its maximum everywhere.
int32_t proResDecodeFramePrivate(ProResDecoder* decoder, const ProResBufferChain& input,
                                 const ProResDecodeTarget& target, int32_t mode, uint8_t discardAlpha,
                                 uint8_t* opaque);
