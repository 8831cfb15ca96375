#pragma once
// The playback worker's renderers, one of each kind, made when the worker
// starts and used only by it.
#include "app/DpxRenderer.h"
#include "app/MxfProResClipRenderer.h"
#include "app/QuicktimeRenderer.h"
#include "app/PlaybackThread.h"

namespace LMR {

struct PlaybackThread::Renderers {
  Renderers(sefra::Gpu* gpu, ThreadPool* threadPool) : dpx(gpu), quicktime(gpu, threadPool), mxf(threadPool) {}
  DpxRenderer dpx;
  QuicktimeRenderer quicktime;
  MxfProResClipRenderer mxf;
};

}  // namespace LMR
