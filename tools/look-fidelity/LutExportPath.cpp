#include "LutExportPath.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ErrorBudget.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "LookReference.h"
#include "MeshSampler.h"
#include "OcioFile.h"
#include "ViewerGpuPath.h"
#include "app/dialogs/ExportLutDialog.h"
#include "app/look/LookModel.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/Checkbox.h"
#include "gui/Dropdown.h"
#include "sefra/GlTurn.h"
#include "support/ExternalProgram.h"

namespace LookFidelity {

namespace {

const LMR::ExportLutDialog::Format& formatAt(int row) { return LMR::ExportLutDialog::formats().at(row); }

constexpr double kFullScale = 65535.0;
// The integer meshes' 12-bit outputs: a node is within half of 65535 / 4095
// codes.
constexpr double kTwelveBitNode = 0.5 * kFullScale / 4095.0;
// Clipster's 16-bit outputs: half a code.
constexpr double kSixteenBitNode = 0.5;
// The text formats' six decimals (half of 1e-6 of full scale, 0.03 codes)
// and Canon's floats.
constexpr double kDecimalNode = 0.03;
// OpenColorIO applies the file in single precision: its input is rounded
// to 2^-24 of itself (0.004 codes at most), which a mesh as steep as 32
// codes per code (a cell's full swing) turns into 0.13 codes, and its
// output to 0.004 codes.
constexpr double kSinglePrecision = 0.14;

// What checking a file needs to know of its kind, which the lutio module
// writing it decides (formats.txt names the writer of each format).
struct FileKind {
  const char* writerModule;
  // Integers, or values bounded to 0..1, clamp a node there; the others
  // keep what lies past white.
  bool clampsNodes;
  double nodePrecision;
  // The test tree's reader of the file; nullptr: OpenColorIO reads it.
  const char* reader;
};

constexpr FileKind kKinds[] = {
    // The integer meshes label their nodes on the 10-bit scale; OpenColorIO,
    // like every reader of them, places the nodes evenly.
    {"lustre", true, kTwelveBitNode, nullptr},
    {"clipster", true, kSixteenBitNode, "read_clipster"},
    {"canon", true, kDecimalNode, "read_canon"},
    {"nucoda", false, kDecimalNode, "read_nucoda"},
};
constexpr FileKind kDecimalText = {"", false, kDecimalNode, nullptr};

const FileKind& kindOf(const LMR::ExportLutDialog::Format& format) {
  const std::string writer = format.writer;
  const std::string module = writer.substr(0, writer.find('.'));
  for (const FileKind& kind : kKinds) {
    if (module == kind.writerModule) return kind;
  }
  return kDecimalText;
}

}  // namespace

LutExportPath::LutExportPath(int formatRow, FidelityBreak fault) : mRow(formatRow), mFault(fault) {}

std::string LutExportPath::name() const {
  const auto& format = formatAt(mRow);
  return "LUT " + std::to_string(format.selectedSize) + " " + format.id;
}

FidelityPicture LutExportPath::render(FidelitySession& session) {
  const auto& format = formatAt(mRow);
  const std::string path = session.workFile(std::string("export-") + format.id + "." + format.extension);
  std::filesystem::remove(path);
  {
    const sefra::GlTurn turn;
    session.window().showExportLut();
    LMR::ExportLutDialog& dialog = *session.window().getExportLutDialog();
    dialog.getFormatList()->setCurrentIndex(mRow, false);
    dialog.getCdlCheckbox()->setCheckedState(mFault != FidelityBreak::kCdlDropped);
    const bool written = dialog.exportLutTo(path);
    dialog.setVisible(false);
    if (!written) throw ErrorValue("The dialog did not export '%s'.", path.c_str());
  }
  return OcioFile::apply(readableCopy(session, path, format.selectedSize), session.source());
}

// The exact mesh of the file's size: the CDL stage evaluated at each node,
// then the exact table of the look and the normalisation, as the dialog
// samples the look; the integer meshes hold it on that grid too, whatever
// their labels. The mesh is then read at every sample of the frame.
void LutExportPath::expect(FidelitySession& session, const ErrorBudget& budget) {
  const auto& format = formatAt(mRow);
  const int n = format.selectedSize;
  const std::vector<double> even = MeshSampler::evenInputs(n);
  FidelityPicture nodes(n, n * n);
  for (int r = 0; r < n; ++r) {
    for (int g = 0; g < n; ++g) {
      for (int b = 0; b < n; ++b) {
        double* node = nodes.pixel(b, r * n + g);
        node[0] = even[r] * kFullScale;
        node[1] = even[g] * kFullScale;
        node[2] = even[b] * kFullScale;
      }
    }
  }
  const FidelityPicture graded = LookReference::applyCdl(session.model(), nodes);
  std::vector<double> lattice(graded.samples());
  for (size_t i = 0; i < graded.samples(); i += 3) {
    const double in[3] = {graded[i] / kFullScale, graded[i + 1] / kFullScale, graded[i + 2] / kFullScale};
    budget.exportValue(in, &lattice[i]);
  }
  if (kindOf(format).clampsNodes) {
    for (double& value : lattice) value = std::clamp(value, 0.0, 1.0);
  }
  const MeshSampler mesh(n, std::move(lattice), even);
  const FidelityPicture& source = session.source();
  mMesh = FidelityPicture(source.width(), source.height());
  for (size_t i = 0; i < source.samples(); i += 3) {
    const double in[3] = {source[i] / kFullScale, source[i + 1] / kFullScale, source[i + 2] / kFullScale};
    double out[3];
    mesh.evaluate(in, out);
    for (int c = 0; c < 3; ++c) mMesh[i + c] = std::clamp(out[c], 0.0, 1.0) * kFullScale;
  }
}

double LutExportPath::nodePrecision() const { return kindOf(formatAt(mRow)).nodePrecision; }

// The file against the exact mesh is its numbers' precision and the
// rounding of the look table's nodes it was sampled from; the exact mesh
// against the look and against the exact table is measured at the sample,
// and the viewer's table rounds its nodes too.
Allowance LutExportPath::allowance(const ErrorBudget& budget, size_t sample) const {
  const double file = nodePrecision() + kSinglePrecision + budget.nodeRounding(sample);
  const double viewer = ViewerGpuPath::tableAllowance(budget, sample) + budget.nodeRounding(sample);
  return {std::abs(mMesh[sample] - budget.look()[sample]) + file,
          std::abs(mMesh[sample] - budget.table()[sample]) + viewer + file};
}

std::string LutExportPath::ownReader() const {
  const char* reader = kindOf(formatAt(mRow)).reader;
  return reader != nullptr ? reader : std::string();
}

// The break reads an integer mesh with its nodes at its labels, a reader
// the writer's grid does not agree with.
std::string LutExportPath::readableCopy(FidelitySession& session, const std::string& path, int meshSize) const {
  const bool atLabels =
      mFault == FidelityBreak::kLutLabels && std::string(kindOf(formatAt(mRow)).writerModule) == "lustre";
  const std::string reader = atLabels ? "labelled_mesh" : ownReader();
  if (reader.empty()) return path;
  const std::string cube = session.workFile(std::string("read-") + formatAt(mRow).id + ".cube");
  std::string output;
  const int status =
      TestSupport::runProgram({TestSupport::pythonInterpreter(), LUMORA_LOOK_FIDELITY_DIR "/lut_to_cube.py", reader,
                               path, std::to_string(meshSize), cube},
                              &output);
  if (status != 0) throw ErrorValue("The reader %s refused '%s': %s", reader.c_str(), path.c_str(), output.c_str());
  return cube;
}

}  // namespace LookFidelity
