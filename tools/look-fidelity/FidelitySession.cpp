#include "FidelitySession.h"

#include <cstdlib>
#include <thread>

#include "PictureDifference.h"
#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerToolbar.h"
#include "app/window/ClipState.h"
#include "app/window/LookCommands.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "gui/ApplicationWindows.h"
#include "gui/FileChooser.h"
#include "gui/FileTextField.h"
#include "gui/Settings.h"
#include "guicomponents/image/Image.h"
#include "sefra/GlTurn.h"
#include "support/TemporaryFolder.h"
#include "support/gui/PrivateDisplay.h"

namespace LookFidelity {

namespace {

constexpr double kTenBitStep = 65535.0 / 1023.0;

}  // namespace

FidelitySession::FidelitySession() {
  std::string reason;
  if (!GuiTest::usePrivateDisplay(reason)) throw ErrorValue("No X server: %s", reason.c_str());
  mHome = std::make_unique<TestSupport::TemporaryFolder>("lumora-fidelity");
  setenv("HOME", mHome->path().c_str(), 1);
  mApplication = std::make_unique<Gui::ApplicationWindows>("Lumora", nullptr);
  mApplication->getSettings()->setString("FileBrowser.HomeDirectory", mHome->path());
  mApplication->getSettings()->setString("FileBrowser.LookDirectory", mHome->path());
  sefra::GlTurn turn;
  mWindow = std::make_unique<LMR::MainWindow>(mApplication.get());
  mWindow->initGui();
  mWindow->show();
}

FidelitySession::~FidelitySession() {
  {
    sefra::GlTurn turn;
    mWindow.reset();
  }
  mApplication.reset();
}

void FidelitySession::openFrame(const std::string& path) {
  LMR::Viewer& viewer = *mWindow->getViewer();
  // The viewer loads its reference still from construction on; the frame
  // is there once that image has given way to one of the frame's size.
  pumpUntil([&] { return viewer.getImage() != nullptr; }, std::chrono::seconds(5));
  const std::shared_ptr<GuiComponents::Image> before = viewer.getImage();
  const Clips::ClipInfo info = LMR::LookModel::clipInfoOf(path);
  mWindow->openCommandLineFile({path});
  const bool shown = pumpUntil([&] {
    const std::shared_ptr<GuiComponents::Image> image = viewer.getImage();
    return mWindow->getClipState()->getCurrentClipPath() == path && image && image != before &&
           image->getFrameNumber() == 0 && image->getWidth() == static_cast<int>(info.width) &&
           image->getHeight() == static_cast<int>(info.height);
  });
  if (!shown) throw ErrorValue("The viewer did not show '%s'.", path.c_str());
  sefra::GlTurn turn;
  mWindow->getViewerToolbar()->switchToLookDisplay();
  // The picture the viewer's program reads: the shown image's own texture.
  mSource = FidelityPicture::fromTexture(viewer.getImage()->getTexture());
  // What the viewer took in is the file's picture, as another reader
  // decodes it (within the 10-bit step): not the reference still.
  const FidelityPicture decoded = FidelityPicture::decodeWithImageMagick(path, mSource.width(), mSource.height());
  const PictureDifference apart = PictureDifference::between(mSource, decoded, [](size_t) { return kTenBitStep; });
  if (apart.over > 0)
    throw ErrorValue("The viewer shows another picture than '%s' (%g codes apart).", path.c_str(), apart.max);
}

void FidelitySession::startNewLook(const std::string& target) {
  mApplication->getSettings()->setString("ColorSpace.TargetColorSpace", target);
  {
    sefra::GlTurn turn;
    model().setModified(false);
    mWindow->getLookCommands()->resetAllSlot();
  }
  mApplication->runPasses(2);
  if (model().getTargetColorSpaceName() != target) {
    throw ErrorValue("The new look is in '%s', not in '%s'.", model().getTargetColorSpaceName().c_str(),
                     target.c_str());
  }
}

bool FidelitySession::normalises() { return mWindow->getViewer()->getVideoNormalization(); }

void FidelitySession::setNormalization(bool on) {
  const sefra::GlTurn turn;
  if (normalises() != on) mWindow->toggleVideoNormalization();
}

// The passes run without pause: a frame or a dialog is ready within a few.
bool FidelitySession::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    mApplication->runPasses(1);
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
}

// The chooser runs its own loop passes; the answer is posted into them and
// posts itself again until the chooser is there.
void FidelitySession::answerFileDialog(const std::string& path) {
  mWindow->postToGuiThread([this, path] { answerWhenOpen(path, 20000); });
}

void FidelitySession::answerWhenOpen(const std::string& path, int attempts) {
  if (attempts == 0) return;
  auto* chooser = dynamic_cast<Gui::FileChooser*>(mWindow->getTopGrab());
  if (!chooser) {
    mWindow->postToGuiThread([this, path, attempts] { answerWhenOpen(path, attempts - 1); });
    return;
  }
  chooser->getNameField()->setText(path);
  chooser->choose();
}

LMR::LookModel& FidelitySession::model() { return *mWindow->getLookModel(); }

std::string FidelitySession::workFile(const std::string& name) const { return mHome->file(name); }

}  // namespace LookFidelity
