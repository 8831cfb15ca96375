// The program: makes path texts UTF-8, builds the application and its main
// window, opens what the command line names and runs the message loop.
#include <boost/filesystem/path.hpp>
#include <boost/locale/generator.hpp>
#include <cstdio>
#include <locale>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/look/HelperFiles.h"
#include "app/look/LutPythonBridge.h"
#include "app/look/ReferenceImageDecode.h"
#include "app/window/MainWindow.h"
#include "base/CodePageConversion.h"
#include "base/ConsoleLogging.h"
#include "base/ErrorValue.h"
#include "fileio/FileSystem.h"
#include "gui/ApplicationWindows.h"
#include "platform/ExecutablePath.h"
#include "platform/gui/TerminationRequests.h"
#include "sefra/GlTurn.h"
#include "sefra/OpenGlDeviceContext.h"

namespace {

const std::string kApplicationName = "Lumora";

void useUtf8Paths() {
  boost::locale::generator generator;
  std::locale::global(generator(""));
  boost::filesystem::path::imbue(std::locale());
  FileSystem::setUtf8FileNames(true);
}

std::vector<std::string> argumentList(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(toUtf8(argv[i] ? std::string(argv[i]) : std::string()));
  return arguments;
}

// The window goes before the application it belongs to, also when an error
// leaves a step, so the settings file is still written.
int runProgram(int argc, char** argv) {
  // Before any thread starts: every later thread inherits the blocked signals.
  Platform::TerminationRequests terminationRequests;
  const std::vector<std::string> arguments = argumentList(argc, argv);
  // The reference still decodes while OpenGL and the window are set up,
  // unless a clip named on the command line takes the viewer at once: its
  // texture and upload buffer would only add to the clip's.
  const bool clipNamed = LMR::MainWindow::namesClip(arguments);
  std::unique_ptr<LMR::ReferenceImageDecode> referenceDecode;
  if (!clipNamed) {
    referenceDecode = std::make_unique<LMR::ReferenceImageDecode>(
        LMR::pictraImagePath(LMR::helperFilePath(Platform::executablePath())));
  }
  std::unique_ptr<Gui::ApplicationWindows> application;
  {
    sefra::OpenGlDeviceContext deviceContext;
    application = std::make_unique<Gui::ApplicationWindows>(kApplicationName, &deviceContext);
  }
  // The window's workers start with it: setting it up and taking it down
  // draw and upload in turn with them, as the passes do.
  std::unique_ptr<LMR::MainWindow> window;
  {
    sefra::GlTurn turn;
    window = std::make_unique<LMR::MainWindow>(application.get());
    window->setReferenceDecode(std::move(referenceDecode));
    if (clipNamed) window->holdBackReferenceImage();
    window->initGui();
    window->show();
    window->showLookEditorHintOnFirstStart();
    window->setUtf8FileNames(true);
    window->openCommandLineFile(arguments);
  }
  terminationRequests.setWindow(window->getWindowId());
  window->setCloseDeclinedHandler([&terminationRequests] { terminationRequests.closeDeclined(); });
  application->run();
  terminationRequests.setWindow(0);
  {
    sefra::GlTurn turn;
    window.reset();
  }
  LMR::LutPythonBridge::finalizeInterpreter();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  showOnlyProblemsOnConsole();
  useUtf8Paths();
  try {
    return runProgram(argc, argv);
  } catch (const ErrorValue& error) {
    std::printf("%s\n", error.message.c_str());
    std::fflush(stdout);
    return 1;
  }
}
