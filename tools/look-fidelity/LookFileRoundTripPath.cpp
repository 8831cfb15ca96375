#include "LookFileRoundTripPath.h"

#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "LookReference.h"
#include "app/LookModel.h"

namespace LookFidelity {

FidelityPicture LookFileRoundTripPath::render(FidelitySession& session) {
  const std::string path = session.workFile("round-trip.kvl");
  session.model().saveLookFile(path);
  LMR::LookModel readBack;
  readBack.loadLookFile(path);
  return LookReference::render(readBack, session.source(), session.normalises()).quantised();
}

}  // namespace LookFidelity
