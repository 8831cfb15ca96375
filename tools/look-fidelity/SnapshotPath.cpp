#include "SnapshotPath.h"

#include <filesystem>
#include <utility>

#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "app/MainWindow.h"
#include "app/ViewerSnapshots.h"
#include "app/ViewerToolbar.h"
#include "base/ErrorValue.h"
#include "gui/Application.h"
#include "gui/Settings.h"
#include "sefra/GlTurn.h"

namespace LookFidelity {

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

}  // namespace LookFidelity
