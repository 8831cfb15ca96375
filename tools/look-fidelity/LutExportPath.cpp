#include "LutExportPath.h"

#include <filesystem>
#include <map>

#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "OcioFile.h"
#include "app/ExportLutDialog.h"
#include "app/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/Checkbox.h"
#include "gui/Dropdown.h"
#include "sefra/GlTurn.h"
#include "support/ExternalProgram.h"

namespace LookFidelity {

namespace {

const LMR::ExportLutDialog::Format& formatAt(int row) { return LMR::ExportLutDialog::formats().at(row); }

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

std::string LutExportPath::ownReader() const {
  // OpenColorIO reads the integer meshes but places their nodes evenly,
  // whatever their labels say.
  static const std::map<std::string, std::string> readers = {
      {"canon3d", "read_canon"},      {"clipster3d", "read_clipster"},   {"cortex3d", "read_nucoda"},
      {"nucodav23d", "read_nucoda"},  {"scratch3d", "labelled_mesh"},    {"autodesk3d", "labelled_mesh"},
      {"cinetal3d", "labelled_mesh"}, {"colorfront3d", "labelled_mesh"}, {"fusion3d", "labelled_mesh"}};
  const auto found = readers.find(formatAt(mRow).id);
  return found == readers.end() ? std::string() : found->second;
}

std::string LutExportPath::readableCopy(FidelitySession& session, const std::string& path, int meshSize) const {
  const std::string reader = ownReader();
  if (reader.empty() || (mFault == FidelityBreak::kLutLabels && reader == "labelled_mesh")) return path;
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
