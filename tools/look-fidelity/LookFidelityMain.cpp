// Renders looks on every path the program has (the viewer, the CPU preview,
// the snapshots, the look file, the CDL and 3D LUT exports, the looks of
// QuickTime and MXF clips) over one frame and prints how far each picture is
// from the look itself, computed by the colour core in double precision
// (LookReference), and from the picture the colourist judged: the viewer's
// program read back at 16 bits, before the display calibration, which is
// also what the snapshots write. Every sample is held to an allowance built
// from the path's causes of error (ErrorBudget, FidelityPath::allowance).
//
// usage: lumora_look_fidelity [--look NAME]... [--formats-for NAME] [--without-normalization]
//                             [--break FAULT] FRAME
//        lumora_look_fidelity --make-frame KIND WIDTH HEIGHT FRAME
//   --look NAME               only the named looks (repeatable); all by default
//   --formats-for NAME        every LUT format for that look only, the other
//                             looks the dialog's first format (a format's
//                             writer does not depend on the look)
//   --without-normalization   the viewer's video normalisation switched off;
//                             the CPU preview, which always normalises, is
//                             still held to the normalised look and viewer
//   --break FAULT             one path or lattice broken on purpose
//                             (FidelityBreak): normalization, cdl-gain,
//                             cdl-dropped, lut-labels, look-lattice-swap,
//                             look-lattice-gain, export-lattice-swap,
//                             export-lattice-gain
//   --make-frame              writes one of the test frames (FidelityFrames)
// The table goes to standard output (FidelityTable). Exit status: 0 when
// every path rendered and every sample kept within its allowance, 1 when a
// row is over its allowance, a path failed, a lattice break reached no
// lattice or the frame could not be shown or written, 2 for a wrong command
// line.
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CdlXmlPath.h"
#include "CpuPreviewPath.h"
#include "ErrorBudget.h"
#include "FidelityBreak.h"
#include "FidelityFrames.h"
#include "FidelityLook.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "FidelityTable.h"
#include "LatticeBreak.h"
#include "LookFileRoundTripPath.h"
#include "LutExportPath.h"
#include "MxfLookPath.h"
#include "PictureDifference.h"
#include "QuickTimeLookPath.h"
#include "SnapshotPath.h"
#include "ViewerGpuPath.h"
#include "app/dialogs/ExportLutDialog.h"
#include "app/look/LookModel.h"
#include "app/look/LutPythonBridge.h"
#include "app/viewer/ViewerSnapshots.h"
#include "base/ConsoleLogging.h"
#include "base/ErrorValue.h"
#include "sefra/GlTurn.h"

namespace {

using namespace LookFidelity;

struct Options {
  std::string frame;
  // --make-frame: kind, width, height.
  std::vector<std::string> frameToMake;
  std::set<std::string> looks;
  std::string formatsLook;
  bool normalization = true;
  FidelityBreak fault = FidelityBreak::kNone;
};

bool parseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--look" && i + 1 < argc) {
      options.looks.insert(argv[++i]);
    } else if (argument == "--make-frame" && i + 3 < argc) {
      options.frameToMake.assign(argv + i + 1, argv + i + 4);
      i += 3;
    } else if (argument == "--formats-for" && i + 1 < argc) {
      options.formatsLook = argv[++i];
    } else if (argument == "--break" && i + 1 < argc) {
      if (!parseFidelityBreak(argv[++i], options.fault)) return false;
    } else if (argument == "--without-normalization") {
      options.normalization = false;
    } else if (argument.rfind("--", 0) != 0 && options.frame.empty()) {
      options.frame = argument;
    } else {
      return false;
    }
  }
  return !options.frame.empty();
}

using Paths = std::vector<std::unique_ptr<FidelityPath>>;

// Every path but the LUT formats after the export dialog's first one.
Paths mainPaths(FidelityBreak fault) {
  Paths paths;
  paths.push_back(std::make_unique<ViewerGpuPath>());
  paths.push_back(std::make_unique<CpuPreviewPath>());
  paths.push_back(std::make_unique<SnapshotPath>(LMR::ViewerSnapshots::kDpxType, "dpx"));
  paths.push_back(std::make_unique<SnapshotPath>(LMR::ViewerSnapshots::kJpegType, "jpg"));
  paths.push_back(std::make_unique<LookFileRoundTripPath>());
  paths.push_back(std::make_unique<CdlXmlPath>(fault));
  paths.push_back(std::make_unique<LutExportPath>(LMR::ExportLutDialog::initialFormatRow(), fault));
  paths.push_back(std::make_unique<QuickTimeLookPath>());
  paths.push_back(std::make_unique<MxfLookPath>());
  return paths;
}

Paths otherFormatPaths(FidelityBreak fault) {
  Paths paths;
  for (int row = 0; row < static_cast<int>(LMR::ExportLutDialog::formats().size()); ++row) {
    if (row != LMR::ExportLutDialog::initialFormatRow()) paths.push_back(std::make_unique<LutExportPath>(row, fault));
  }
  return paths;
}

void makeLook(FidelitySession& session, const FidelityLook& look) {
  session.startNewLook(look.target);
  {
    const sefra::GlTurn turn;
    look.edit(session.model(), session.workFile(""));
    session.model().updateDerivedData();
  }
}

// What a path's picture is held to: the look, with the causes of error it
// gives, and the viewer's picture.
struct Expectation {
  const ErrorBudget& budget;
  const FidelityPicture& viewer;
};

// Each path against the look and against the viewer's picture, every sample
// held to the allowance the path's causes of error give it: as the viewer's
// switch shows the look, or normalised for a path that always normalises.
void measurePaths(FidelitySession& session, const FidelityLook& look, const Expectation& shown,
                  const Expectation& normalised, const Paths& paths, FidelityTable& table) {
  for (const auto& path : paths) {
    const Expectation& expected = path->followsViewerNormalization() ? shown : normalised;
    const ErrorBudget& budget = expected.budget;
    try {
      const FidelityPicture picture = path->render(session);
      path->expect(session, budget);
      const auto lookAllowance = [&](size_t sample) { return path->allowance(budget, sample).look; };
      const auto viewerAllowance = [&](size_t sample) { return path->allowance(budget, sample).viewer; };
      table.add(look.name, path->name(), PictureDifference::between(picture, budget.look(), lookAllowance),
                PictureDifference::between(picture, expected.viewer, viewerAllowance));
    } catch (const ErrorValue& error) {
      table.addFailure(look.name, path->name(), error.message);
    } catch (const std::exception& error) {
      table.addFailure(look.name, path->name(), error.what());
    }
    if (path->replacesLook()) makeLook(session, look);
  }
}

// The viewer's picture with its video normalisation on; the switch is put
// back off.
FidelityPicture normalisedViewer(FidelitySession& session) {
  session.setNormalization(true);
  try {
    FidelityPicture picture = ViewerGpuPath().render(session);
    session.setNormalization(false);
    return picture;
  } catch (...) {
    session.setNormalization(false);
    throw;
  }
}

// The formats run for one look when the options name one, else for all.
void measureLook(FidelitySession& session, const FidelityLook& look, const Options& options, const Paths& paths,
                 const Paths& formats, FidelityTable& table) {
  FidelityPicture viewer;
  // The viewer with its normalisation on, when the switch is off.
  FidelityPicture viewerWithNormalization;
  // The broken viewer drops the normalisation the look keeps.
  bool lookNormalises = options.fault == FidelityBreak::kNormalization;
  try {
    makeLook(session, look);
    viewer = ViewerGpuPath().render(session);
    lookNormalises = lookNormalises || session.normalises();
    if (!lookNormalises) viewerWithNormalization = normalisedViewer(session);
  } catch (const ErrorValue& error) {
    table.addFailure(look.name, "look", error.message);
    return;
  }
  const ErrorBudget budget(session.model(), session.source(), lookNormalises);
  const Expectation shown{budget, viewer};
  std::optional<ErrorBudget> normalisedBudget;
  if (!lookNormalises) normalisedBudget.emplace(session.model(), session.source(), true);
  const Expectation normalised = lookNormalises ? shown : Expectation{*normalisedBudget, viewerWithNormalization};
  measurePaths(session, look, shown, normalised, paths, table);
  if (options.formatsLook.empty() || options.formatsLook == look.name) {
    measurePaths(session, look, shown, normalised, formats, table);
  }
}

int run(const Options& options) {
  FidelityTable table;
  LatticeBreak::arm(options.fault);
  {
    FidelitySession session;
    session.setNormalization(options.normalization && options.fault != FidelityBreak::kNormalization);
    session.openFrame(options.frame);
    const Paths paths = mainPaths(options.fault);
    const Paths formats = otherFormatPaths(options.fault);
    for (const FidelityLook& look : FidelityLook::catalogue()) {
      if (options.looks.empty() || options.looks.count(look.name)) {
        measureLook(session, look, options, paths, formats, table);
      }
    }
  }
  LMR::LutPythonBridge::finalizeInterpreter();
  if (LatticeBreak::armed() && !LatticeBreak::reached())
    table.addFailure("", "break", "The break reached no lattice the product sampled.");
  table.print(std::cout);
  return table.hasFailures() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  showOnlyProblemsOnConsole();
  Options options;
  if (!parseArguments(argc, argv, options)) {
    std::cerr << "usage: lumora_look_fidelity [--look NAME]... [--formats-for NAME] [--without-normalization]\n"
                 "                            [--break normalization|cdl-gain|cdl-dropped|lut-labels|\n"
                 "                                     look-lattice-swap|look-lattice-gain|\n"
                 "                                     export-lattice-swap|export-lattice-gain] FRAME\n"
                 "       lumora_look_fidelity --make-frame photo|saturated|ramps|mixed WIDTH HEIGHT FRAME\n";
    return 2;
  }
  try {
    if (!options.frameToMake.empty()) {
      FidelityFrames::write(options.frameToMake[0], std::stoi(options.frameToMake[1]),
                            std::stoi(options.frameToMake[2]), options.frame);
      return 0;
    }
    return run(options);
  } catch (const ErrorValue& error) {
    std::cerr << error.message << '\n';
    return 1;
  } catch (const std::logic_error&) {
    std::cerr << "The frame size must be two numbers.\n";
    return 2;
  }
}
