#include "app/look/LutPythonBridge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "colorcore/functions3d/cicLutFunc3D.h"
#include "platform/python/EmbeddedPython.h"
#include "platform/python/PythonFunction.h"

namespace LMR {

namespace {

// The interpreter state of the process, shared by every bridge object. A
// process that exports without finalising still ends with the interpreter
// shut down, so that Python's exit work runs and its memory is given back.
struct InterpreterState {
  InterpreterState() = default;
  InterpreterState(const InterpreterState&) = delete;
  InterpreterState& operator=(const InterpreterState&) = delete;
  ~InterpreterState() { finalize(); }

  void finalize() {
    writer.release();
    if (started) Platform::EmbeddedPython::stop();
    started = false;
    lookupAttempted = false;
  }

  bool started = false;
  bool lookupAttempted = false;
  Platform::PythonFunction writer;
};

InterpreterState& state() {
  static InterpreterState instance;
  return instance;
}

// The folder below the resource folder as an absolute, resolved path; empty
// when it does not exist.
std::string searchPathEntry(const std::string& resourcesFolder, const std::string& relativePath) {
  std::error_code error;
  const std::filesystem::path entry =
      std::filesystem::canonical(std::filesystem::path(resourcesFolder) / relativePath, error);
  return error ? "" : entry.string();
}

int callBufferToLut3dFile(const Platform::PythonFunction& writer, const double* lattice, int n,
                          const std::string& formatId, const std::string& path) {
  using Argument = Platform::PythonFunction::Argument;
  const size_t bytes = 3 * sizeof(double) * static_cast<size_t>(n) * static_cast<size_t>(n) * static_cast<size_t>(n);
  const long value = writer.call({Argument::readOnlyBytes(lattice, bytes), Argument::integer(n),
                                  Argument::text(formatId), Argument::integer(n), Argument::text(path)});
  return value < 0 ? static_cast<int>(std::max(value, static_cast<long>(std::numeric_limits<int>::min()))) : 0;
}

}  // namespace

LutPythonBridge::LutPythonBridge(std::string resourcesFolder) : mResourcesFolder(std::move(resourcesFolder)) {}

LutPythonBridge::~LutPythonBridge() = default;

void LutPythonBridge::ensureInterpreter() {
  InterpreterState& current = state();
  if (current.started) return;
  std::string reason;
  if (!Platform::EmbeddedPython::start(reason)) {
    logError("Python: %s", reason.c_str());
    throw ErrorValue("Couldn't find %s", Platform::EmbeddedPython::libraryName().c_str());
  }
  if (!Platform::EmbeddedPython::isRunning()) throw ErrorValue("Couldn't start Python!");
  current.started = true;
}

// The package's folder first, then its site-packages folder, before anything
// the runtime found on its own.
void LutPythonBridge::addSearchPathEntries() {
  std::vector<std::string> entries;
  for (const char* relative : {"Python/site-packages", "Python"})
    entries.push_back(searchPathEntry(mResourcesFolder, relative));
  Platform::EmbeddedPython::prependSearchPaths(entries);
}

LutPythonBridge& LutPythonBridge::loadLutWriter() {
  ensureInterpreter();
  InterpreterState& current = state();
  if (current.writer.isLoaded()) return *this;
  if (current.lookupAttempted) throw ErrorValue("Python: Still couldn't find lutio");
  current.lookupAttempted = true;
  addSearchPathEntries();
  // A package without a callable writer is no more use than none.
  if (!current.writer.load("lutio.api", "buffer_to_lut3dfile")) throw ErrorValue("Python: Couldn't find lutio");
  return *this;
}

int LutPythonBridge::writeLutFile(const double* lattice, int n, const std::string& formatId, const std::string& path) {
  const Platform::PythonFunction& writer = state().writer;
  if (!writer.isLoaded() || !Platform::EmbeddedPython::isRunning()) return -1;
  if (lattice == nullptr || n < CameraImageCore::LutFunc3D::kMinGridSize ||
      n > CameraImageCore::LutFunc3D::kMaxGridSize) {
    return -1;
  }
  return callBufferToLut3dFile(writer, lattice, n, formatId, path);
}

std::string LutPythonBridge::failureReason(int result) {
  // The package gives the system's errno of a refused write below this code.
  constexpr int kSystemWriteError = -1000;
  if (result < kSystemWriteError) return std::system_category().message(kSystemWriteError - result);
  switch (result) {
    case -1:
      return "the LUT writer could not be called";
    case -2:
      return "the LUT writer does not know the format";
    case -3:
      return "the format does not offer this number of mesh points";
    case -4:
      return "the LUT size differs from the lattice size";
    case -5:
      return "the lattice handed to the LUT writer is incomplete";
    case -6:
      return "the look gives values that are not finite";
    case -7:
      return "the path is not a usable file name";
    case -8:
      return "the file could not be written";
    default:
      return "the LUT writer failed (code " + std::to_string(result) + ")";
  }
}

void LutPythonBridge::finalizeInterpreter() { state().finalize(); }

bool LutPythonBridge::isInterpreterStarted() { return state().started; }

}  // namespace LMR
