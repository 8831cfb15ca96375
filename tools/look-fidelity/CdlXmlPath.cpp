#include "CdlXmlPath.h"

#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "LookReference.h"
#include "OcioFile.h"
#include "app/LookModel.h"

namespace LookFidelity {

FidelityPicture CdlXmlPath::render(FidelitySession& session) {
  const std::string path = session.workFile("look.cdl");
  session.model().exportCdlXml(path, "look");
  FidelityPicture graded = OcioFile::apply(path, session.source());
  if (mGainError) {
    for (size_t i = 0; i < graded.samples(); ++i) graded[i] *= 1.02;
  }
  return LookReference::renderAfterCdl(session.model(), graded, session.normalises()).quantised();
}

}  // namespace LookFidelity
