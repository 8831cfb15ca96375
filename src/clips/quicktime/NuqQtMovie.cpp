#include "clips/quicktime/NuqQtMovie.h"

#include "base/vesta/Logging.h"
#include "clips/quicktime/NuqRingBuffer.h"

namespace Nuq {

NuqQtMovie::NuqQtMovie() { VestaLogging::vestaLogInfo("NuqQtMovie c'tor"); }

NuqQtMovie::~NuqQtMovie() { VestaLogging::vestaLogDebug1("NuqQtMovie d'tor"); }

void NuqQtMovie::setFrameBuffer(std::unique_ptr<NuqRingBuffer> buffer) { frameBuffer = std::move(buffer); }

}  // namespace Nuq
