/*
 * Sends the session's CDL through a file and back onto the same model, then lets the viewer path
 * draw it. The model keeps the reread values after render() returns.
 */
#include "CdlXmlPath.h"

#include "ErrorBudget.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "OcioFile.h"
#include "ViewerGpuPath.h"
#include "app/look/LookModel.h"
#include "sefra/GlTurn.h"

namespace LookFidelity {

namespace {

constexpr double kBrokenGain = 1.02;

}  // namespace

FidelityPicture CdlXmlPath::render(FidelitySession& session) {
  const std::string path = session.workFile("look.cdl");
  session.model().exportCdlXml(path, "look");
  OcioFile::Cdl cdl = OcioFile::readCdl(path);
  if (mGainError) {
    for (int c = 0; c < 3; ++c) {
      // Scaling slope and offset together scales the CDL's whole linear part, before the power, by
      // 1.02.
      cdl.slope[c] *= kBrokenGain;
      cdl.offset[c] *= kBrokenGain;
    }
  }
  {
    // The block ends the turn before the viewer path renders.
    const sefra::GlTurn turn;
    LMR::LookModel& model = session.model();
    model.setSlope({cdl.slope[0], cdl.slope[1], cdl.slope[2]});
    model.setOffset({cdl.offset[0], cdl.offset[1], cdl.offset[2]});
    model.setPower({cdl.power[0], cdl.power[1], cdl.power[2]});
    model.setSaturation(cdl.saturation);
    model.updateDerivedData();
  }
  return ViewerGpuPath().render(session);
}

Allowance CdlXmlPath::allowance(const ErrorBudget& budget, size_t sample) const {
  const double reload = ViewerGpuPath::reloadAllowance(budget, sample);
  // The reload cost counts in both figures.
  return {ViewerGpuPath::lookAllowance(budget, sample) + reload, reload};
}

}  // namespace LookFidelity
