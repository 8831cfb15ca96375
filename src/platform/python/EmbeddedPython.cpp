/*
 * Brings up, queries and shuts down the process's CPython interpreter and prints its errors. The
 * interpreter's state lives in the CPython runtime, so the methods share no data of their own and
 * ask the runtime whether it is running. prependSearchPaths() is for use between start() and
 * stop(), while libraryName() and version() work at any time.
 */
#include "platform/python/EmbeddedPython.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <dlfcn.h>

namespace Platform {

bool EmbeddedPython::start(std::string& reason) {
  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  config.install_signal_handlers = 0;
  // Only the standard library and the program's own folders: nothing the
  // system's or the user's site set-up adds.
  config.site_import = 0;
  const PyStatus status = Py_InitializeFromConfig(&config);
  // Done on success and failure alike; the status is a separate value and is examined afterwards.
  PyConfig_Clear(&config);
  if (PyStatus_Exception(status)) {
    reason = status.err_msg != nullptr ? status.err_msg : "unknown failure";
    if (status.func != nullptr) reason = std::string(status.func) + ": " + reason;
    return false;
  }
  return true;
}

bool EmbeddedPython::isRunning() { return Py_IsInitialized() != 0; }

void EmbeddedPython::stop() {
  if (Py_IsInitialized()) Py_Finalize();
}

std::string EmbeddedPython::libraryName() {
  Dl_info info{};
  // The address of a runtime function leads dladdr to the file it was loaded from. Only the part
  // after the last slash is returned, so "/usr/lib/libpython3.11.so.1.0" gives
  // "libpython3.11.so.1.0".
  if (dladdr(reinterpret_cast<void*>(&Py_Initialize), &info) == 0 || info.dli_fname == nullptr) {
    return "libpython" PY_VERSION;
  }
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string EmbeddedPython::version() { return Py_GetVersion(); }

void EmbeddedPython::printError() {
  if (PyErr_Occurred() != nullptr) PyErr_Print();
}

void EmbeddedPython::prependSearchPaths(const std::vector<std::string>& entries) {
  PyObject* searchPath = PySys_GetObject("path");  // borrowed
  if (searchPath == nullptr || !PyList_Check(searchPath)) {
    printError();
    return;
  }
  for (const std::string& entry : entries) {
    PyObject* text = PyUnicode_FromString(entry.c_str());
    if (text == nullptr) {
      printError();
      text = PyUnicode_FromString("");
    }
    // The list takes its own reference, so the one made here is dropped below whether or not the
    // insertion worked. The null test covers the case where even the empty string could not be
    // made.
    if (text == nullptr || PyList_Insert(searchPath, 0, text) != 0) printError();
    Py_XDECREF(text);
  }
}

}  // namespace Platform
