/*
 * Saves the session's look to a work file, loads it back into the same model and returns the
 * viewer's rendering of the reloaded look.
 */
#include "LookFileRoundTripPath.h"

#include "ErrorBudget.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "ViewerGpuPath.h"
#include "app/look/LookModel.h"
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

Allowance LookFileRoundTripPath::allowance(const ErrorBudget& budget, size_t sample) const {
  const double reload = ViewerGpuPath::reloadAllowance(budget, sample);
  // The reload counts on both sides: the viewer's reference picture was rendered before it.
  return {ViewerGpuPath::lookAllowance(budget, sample) + reload, reload};
}

}  // namespace LookFidelity
