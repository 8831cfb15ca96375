#include "CpuPreviewPath.h"

#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "app/CpuLook.h"
#include "tobel/img.h"

namespace LookFidelity {

FidelityPicture CpuPreviewPath::render(FidelitySession& session) {
  const LMR::CpuLook look(session.model());
  Tobel::img<unsigned short> source;
  session.source().toImage(source);
  Tobel::img<unsigned short> output;
  LMR::CpuLook::allocate(output, 3, source.dy(), source.dx());
  look.apply(source, output);
  return FidelityPicture::fromImage(output);
}

}  // namespace LookFidelity
