/*
 * Defines here what destroys or replaces the owned frame buffer, because NuqRingBuffer is a
 * complete type here.
 */
#include "clips/quicktime/NuqQtMovie.h"

#include "base/LogFrontEnds.h"
#include "clips/quicktime/NuqRingBuffer.h"

namespace Nuq {

NuqQtMovie::NuqQtMovie() { logMessage("NuqQtMovie c'tor"); }

NuqQtMovie::~NuqQtMovie() { logDebug("NuqQtMovie d'tor"); }

void NuqQtMovie::setFrameBuffer(std::unique_ptr<NuqRingBuffer> buffer) { frameBuffer = std::move(buffer); }

}  // namespace Nuq
