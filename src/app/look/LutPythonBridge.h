#pragma once

#include <string>

namespace LMR {

// Writes 3D LUT files in the grading systems' formats through our Python
// package `lutio`, which the program only calls: its function
// `lutio.api.buffer_to_lut3dfile` gets the lattice as a read-only memory view
// (3 n^3 little-endian doubles, RGB per point, blue fastest), n, the format
// id, n again and the output path, and returns a negative int on failure.
// The embedded interpreter is started by the first export and lives until
// finalizeInterpreter or the end of the process; the package is looked up once per process. A bridge
// object only names the resource folder ("Python" and "Python/site-packages"
// there come first on the module search path); the interpreter state is the
// process's. GUI thread only.
class LutPythonBridge {
 public:
  explicit LutPythonBridge(std::string resourcesFolder);
  ~LutPythonBridge();

  // Makes sure the interpreter runs and the package's function is at hand.
  // Throws ErrorValue "Couldn't find <runtime library>", "Couldn't start
  // Python!", "Python: Couldn't find lutio" (first failed lookup) or "Python:
  // Still couldn't find lutio" (every later one).
  LutPythonBridge& loadLutWriter();
  // 0 on success, else the package's negative result (-1 when there is no
  // function to call or the call raised). Never throws. The memory view is
  // released after the call, so the package cannot keep reading the lattice.
  int writeLutFile(const double* lattice, int n, const std::string& formatId, const std::string& path);
  // Why writeLutFile failed, as the user can read it: the package's reason
  // for its result, or the system's own text for a file it could not write.
  static std::string failureReason(int result);

  // Drops the package's function and ends the interpreter when an export
  // started it; the program calls it once before its window goes.
  static void finalizeInterpreter();
  static bool isInterpreterStarted();

 private:
  void ensureInterpreter();
  void addSearchPathEntries();

  std::string mResourcesFolder;
};

}  // namespace LMR
