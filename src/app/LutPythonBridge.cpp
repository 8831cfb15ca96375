#include "app/LutPythonBridge.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <utility>

#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "colorcore/functions3d/cicLutFunc3D.h"
#include "platform/python/EmbeddedPython.h"

namespace LMR {

namespace {

// The interpreter state of the process, shared by every bridge object.
struct InterpreterState {
  bool started = false;
  bool lookupAttempted = false;
  PyObject* writer = nullptr;
};

InterpreterState& state() {
  static InterpreterState instance;
  return instance;
}

// The Python error, if one is pending, on the interpreter's standard error.
void printPythonError() {
  if (PyErr_Occurred() != nullptr) PyErr_Print();
}

// A reference owned until the end of its scope.
class OwnedObject {
 public:
  explicit OwnedObject(PyObject* object) : mObject(object) {}
  ~OwnedObject() { Py_XDECREF(mObject); }
  OwnedObject(const OwnedObject&) = delete;
  OwnedObject& operator=(const OwnedObject&) = delete;
  PyObject* get() const { return mObject; }

 private:
  PyObject* mObject;
};

// The folder below the resource folder as an absolute, resolved path; the
// empty str when it does not exist.
PyObject* makeSysPathEntry(const std::string& resourcesFolder, const std::string& relativePath) {
  std::error_code error;
  const std::filesystem::path entry =
      std::filesystem::canonical(std::filesystem::path(resourcesFolder) / relativePath, error);
  PyObject* text = PyUnicode_FromString(error ? "" : entry.string().c_str());
  if (text == nullptr) {
    printPythonError();
    text = PyUnicode_FromString("");
  }
  return text;
}

// Stops the package from reading the caller's lattice once the call is over.
bool releaseView(PyObject* view) {
  OwnedObject result(PyObject_CallMethod(view, "release", nullptr));
  if (result.get() != nullptr) return true;
  printPythonError();
  return false;
}

int callBufferToLut3dFile(PyObject* writer, const double* lattice, int n, const std::string& formatId,
                          const std::string& path) {
  const Py_ssize_t bytes = static_cast<Py_ssize_t>(3 * sizeof(double)) * n * n * n;
  OwnedObject view(PyMemoryView_FromMemory(const_cast<char*>(reinterpret_cast<const char*>(lattice)), bytes,
                                           PyBUF_READ));
  OwnedObject size(PyLong_FromLong(n));
  OwnedObject id(PyUnicode_FromString(formatId.c_str()));
  OwnedObject lutSize(PyLong_FromLong(n));
  OwnedObject outputPath(PyUnicode_FromString(path.c_str()));
  if (!view.get() || !size.get() || !id.get() || !lutSize.get() || !outputPath.get()) {
    printPythonError();
    return -1;
  }
  OwnedObject arguments(PyTuple_Pack(5, view.get(), size.get(), id.get(), lutSize.get(), outputPath.get()));
  if (arguments.get() == nullptr) {
    printPythonError();
    return -1;
  }
  OwnedObject result(PyObject_CallObject(writer, arguments.get()));
  long value = -1;
  if (result.get() != nullptr) value = PyLong_AsLong(result.get());
  if (value < 0) printPythonError();
  if (!releaseView(view.get())) return -1;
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
  PyObject* searchPath = PySys_GetObject("path");  // borrowed
  if (searchPath == nullptr || !PyList_Check(searchPath)) {
    printPythonError();
    return;
  }
  for (const char* relative : {"Python/site-packages", "Python"}) {
    OwnedObject entry(makeSysPathEntry(mResourcesFolder, relative));
    if (entry.get() == nullptr || PyList_Insert(searchPath, 0, entry.get()) != 0) printPythonError();
  }
}

LutPythonBridge& LutPythonBridge::loadLutWriter() {
  ensureInterpreter();
  InterpreterState& current = state();
  if (current.writer != nullptr) return *this;
  if (current.lookupAttempted) throw ErrorValue("Python: Still couldn't find lutio");
  current.lookupAttempted = true;
  addSearchPathEntries();
  OwnedObject name(PyUnicode_FromString("lutio.api"));
  OwnedObject module(name.get() ? PyImport_Import(name.get()) : nullptr);
  if (module.get() == nullptr) {
    printPythonError();
    throw ErrorValue("Python: Couldn't find lutio");
  }
  // A package without a callable writer is no more use than none.
  PyObject* writer = PyObject_GetAttrString(module.get(), "buffer_to_lut3dfile");
  if (writer == nullptr || !PyCallable_Check(writer)) {
    printPythonError();
    Py_XDECREF(writer);
    throw ErrorValue("Python: Couldn't find lutio");
  }
  current.writer = writer;
  return *this;
}

int LutPythonBridge::writeLutFile(const double* lattice, int n, const std::string& formatId,
                                  const std::string& path) {
  PyObject* writer = state().writer;
  if (writer == nullptr || !Platform::EmbeddedPython::isRunning()) return -1;
  if (lattice == nullptr || n < CameraImageCore::LutFunc3D::kMinGridSize ||
      n > CameraImageCore::LutFunc3D::kMaxGridSize) {
    return -1;
  }
  return callBufferToLut3dFile(writer, lattice, n, formatId, path);
}

void LutPythonBridge::finalizeInterpreter() {
  InterpreterState& current = state();
  if (current.writer != nullptr && Platform::EmbeddedPython::isRunning()) Py_DECREF(current.writer);
  current.writer = nullptr;
  if (current.started) Platform::EmbeddedPython::stop();
  current = InterpreterState{};
}

bool LutPythonBridge::isInterpreterStarted() { return state().started; }

}  // namespace LMR
