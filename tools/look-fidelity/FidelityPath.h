#pragma once

#include <cstddef>
#include <string>

namespace LookFidelity {

class ErrorBudget;
class FidelityPicture;
class FidelitySession;

// The most one sample of a path's picture may stray, in 16-bit codes, from
// the look itself and from the viewer's picture.
struct Allowance {
  double look;
  double viewer;
};

// One way the program turns a look into a picture: the viewer, a preview, a
// file written and read back. A path renders the look the session's model
// holds over the session's frame; it may write files into the session's
// scratch folder. Failures are thrown (ErrorValue or std::exception) and
// become the row's error.
class FidelityPath {
 public:
  virtual ~FidelityPath() = default;
  virtual std::string name() const = 0;
  virtual FidelityPicture render(FidelitySession& session) = 0;
  // Whether rendering replaced the session's look with one read back from a
  // file, so that the look must be made again for the next path.
  virtual bool replacesLook() const { return false; }
  // Whether the path shows the look as the viewer's video normalisation
  // switch has it; a path that always normalises is held to the look and
  // the viewer normalised.
  virtual bool followsViewerNormalization() const { return true; }
  // Called after render, before allowance, with the look still on the
  // session's model: a path whose bound needs more of the look than the
  // budget holds works it out here, from the look itself.
  virtual void expect(FidelitySession&, const ErrorBudget&) {}
  // What the last rendered picture may lose at a sample, from the causes of
  // error the path has on top of the look's budget.
  virtual Allowance allowance(const ErrorBudget& budget, size_t sample) const = 0;
};

}  // namespace LookFidelity
