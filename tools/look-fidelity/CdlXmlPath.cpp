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
  const FidelityPicture graded = OcioFile::apply(path, session.source());
  return LookReference::renderAfterCdl(session.model(), graded, session.normalises()).quantised();
}

}  // namespace LookFidelity
