#pragma once

#include <string>
#include <vector>

#include "FidelityBreak.h"
#include "FidelityPath.h"
#include "FidelityPicture.h"

namespace LookFidelity {

// "Export 3D LUT" in one format at the mesh size the dialog offers first,
// with the CDL baked in and no conversion, applied to the frame by
// OpenColorIO; a format OpenColorIO does not read is read by the test
// tree's own reader of it and handed over as a .cube. The file must give
// what an exact mesh of its size gives, within its numbers' precision: the
// mesh strays from the look and the viewer between its nodes, and how far
// is measured sample by sample from a mesh the program samples from the
// look itself, never from a lattice of the product.
class LutExportPath : public FidelityPath {
 public:
  // A row of ExportLutDialog::formats().
  LutExportPath(int formatRow, FidelityBreak fault);
  std::string name() const override;
  FidelityPicture render(FidelitySession& session) override;
  void expect(FidelitySession& session, const ErrorBudget& budget) override;
  Allowance allowance(const ErrorBudget& budget, size_t sample) const override;

 private:
  // The test tree's reader of the format, or empty for OpenColorIO.
  std::string ownReader() const;
  std::string readableCopy(FidelitySession& session, const std::string& path, int meshSize) const;

  // What the format's numbers lose of a node, in codes.
  double nodePrecision() const;

  int mRow;
  // The exact mesh the file stands for, over the frame.
  FidelityPicture mMesh;
  FidelityBreak mFault;
};

}  // namespace LookFidelity
