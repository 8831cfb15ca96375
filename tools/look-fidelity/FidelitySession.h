#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "FidelityPicture.h"

namespace Gui {
class ApplicationWindows;
}

namespace LMR {
class LookModel;
class MainWindow;
}  // namespace LMR

namespace TestSupport {
class TemporaryFolder;
}

namespace LookFidelity {

// The application as the program builds it (main window with initGui) on
// a private X server, showing one frame: the looks are set on its look
// model and every path renders from there. GUI thread only; the GPU work of
// the paths takes its turn with sefra::GlTurn.
class FidelitySession {
 public:
  // Throws ErrorValue when the X server cannot be started.
  FidelitySession();
  ~FidelitySession();
  FidelitySession(const FidelitySession&) = delete;
  FidelitySession& operator=(const FidelitySession&) = delete;

  // Opens the still as the program opens a file from its command line and
  // takes the viewer's source pixels. Throws ErrorValue.
  void openFrame(const std::string& path);
  // A new look in the target colour space, as the menu's "New Look" makes
  // it (the HDR targets bring their built-in look).
  void startNewLook(const std::string& target);

  // Whether the viewer applies the video normalisation (on in a new
  // window); the switch is the main menu's.
  bool normalises();
  void setNormalization(bool on);

  // Loop passes until the condition holds; false after the limit.
  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // The next file chooser is answered with the path.
  void answerFileDialog(const std::string& path);

  LMR::MainWindow& window() { return *mWindow; }
  LMR::LookModel& model();
  // The viewer's source pixels of the open frame.
  const FidelityPicture& source() const { return mSource; }
  // A path in the session's own scratch folder.
  std::string workFile(const std::string& name) const;

 private:
  void answerWhenOpen(const std::string& path, int attempts);

  std::unique_ptr<TestSupport::TemporaryFolder> mHome;
  std::unique_ptr<Gui::ApplicationWindows> mApplication;
  std::unique_ptr<LMR::MainWindow> mWindow;
  FidelityPicture mSource;
};

}  // namespace LookFidelity
