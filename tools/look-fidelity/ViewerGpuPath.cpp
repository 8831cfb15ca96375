#include "ViewerGpuPath.h"

#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "app/MainWindow.h"
#include "app/Viewer.h"
#include "sefra/GlTurn.h"
#include "sefra/Texture.h"

namespace LookFidelity {

FidelityPicture ViewerGpuPath::render(FidelitySession& session) {
  const sefra::GlTurn turn;
  sefra::Texture rendered(session.window().getGpu());
  session.window().getViewer()->renderWithoutCalibration(rendered);
  return FidelityPicture::fromTexture(rendered);
}

}  // namespace LookFidelity
