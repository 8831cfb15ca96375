#include "SnapshotPath.h"

#include <filesystem>
#include <utility>

#include "ErrorBudget.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "ViewerGpuPath.h"
#include "app/viewer/ViewerSnapshots.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/Application.h"
#include "gui/Settings.h"
#include "sefra/GlTurn.h"

namespace LookFidelity {

namespace {

// The DPX snapshot rounds each sample to the nearest 10-bit code (half of
// 65535 / 1023) and ImageMagick scales it back to 16 bits, rounding.
constexpr double kDpxError = 65535.0 / 1023.0 / 2.0 + 0.5;
// The JPEG snapshot rounds each sample to 8 bits (half a level of 257
// codes). The codec at quality 100 with full-resolution chroma then rounds
// Y, Cb and Cr to 8 bits and their DCT coefficients with a quantiser of 1,
// which libjpeg's integer inverse transform spreads over the block:
// together at most kJpegLevels levels in each. The decoder's matrix brings
// a channel back as Y plus its weights of Cb and Cr, which sum to 2.402 for
// red (1 + 1.402), 2.058 for green (1 + 0.344 + 0.714) and 2.772 for blue
// (1 + 1.772). An 8-bit file cannot show an error below its level: this row
// catches only faults of a level or more.
constexpr double kEightBitLevel = 257.0;
constexpr double kJpegLevels = 2.0;
constexpr double kJpegWeights[3] = {2.402, 2.058, 2.772};

}  // namespace

SnapshotPath::SnapshotPath(std::string type, std::string extension)
    : mType(std::move(type)), mExtension(std::move(extension)) {}

std::string SnapshotPath::name() const { return "snapshot " + mExtension; }

FidelityPicture SnapshotPath::render(FidelitySession& session) {
  const std::string path = session.workFile("snapshot." + mExtension);
  std::filesystem::remove(path);
  session.window().getApplication()->getSettings()->setString(LMR::ViewerSnapshots::kTypeKey, mType);
  session.answerFileDialog(path);
  {
    const sefra::GlTurn turn;
    session.window().getViewerToolbar()->takeSnapshot();
  }
  if (!std::filesystem::exists(path)) throw ErrorValue("The snapshot wrote no '%s'.", path.c_str());
  return FidelityPicture::decodeWithImageMagick(path, session.source().width(), session.source().height());
}

double SnapshotPath::fileError(int channel) const {
  if (mExtension == "dpx") return kDpxError;
  return kEightBitLevel * (0.5 + kJpegLevels * kJpegWeights[channel]);
}

Allowance SnapshotPath::allowance(const ErrorBudget& budget, size_t sample) const {
  const double file = fileError(static_cast<int>(sample % 3));
  return {ViewerGpuPath::lookAllowance(budget, sample) + file, file};
}

}  // namespace LookFidelity
