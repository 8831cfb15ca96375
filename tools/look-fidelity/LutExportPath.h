#pragma once

#include <string>

#include "FidelityBreak.h"
#include "FidelityPath.h"

namespace LookFidelity {

// "Export 3D LUT" in one format at the mesh size the dialog offers first,
// with the CDL baked in and no conversion, applied to the frame by
// OpenColorIO; a format OpenColorIO does not read is read by the test
// tree's own reader of it and handed over as a .cube.
class LutExportPath : public FidelityPath {
 public:
  // A row of ExportLutDialog::formats().
  LutExportPath(int formatRow, FidelityBreak fault);
  std::string name() const override;
  FidelityPicture render(FidelitySession& session) override;

 private:
  // The test tree's reader of the format, or empty for OpenColorIO.
  std::string ownReader() const;
  std::string readableCopy(FidelitySession& session, const std::string& path, int meshSize) const;

  int mRow;
  FidelityBreak mFault;
};

}  // namespace LookFidelity
