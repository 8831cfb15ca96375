#include "LookFileRoundTripPath.h"

#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "ViewerGpuPath.h"
#include "app/LookModel.h"
#include "sefra/GlTurn.h"

namespace LookFidelity {

FidelityPicture LookFileRoundTripPath::render(FidelitySession& session) {
  const std::string path = session.workFile("round-trip.kvl");
  session.model().saveLookFile(path);
  {
    const sefra::GlTurn turn;
    session.model().loadLookFile(path);
    session.model().updateDerivedData();
  }
  return ViewerGpuPath().render(session);
}

}  // namespace LookFidelity
