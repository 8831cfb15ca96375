#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "app/look/LutPythonBridge.h"
#include "platform/python/EmbeddedPython.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"

namespace LutPythonBridgeTests {

using LMR::LutPythonBridge;
using TestSupport::thrownMessage;

namespace {

// A stand-in for the package with the writer's call contract: it records
// what it was handed as one line per call in the file at the output path.
// Format ids steer it: "fail" returns -7, "raise" raises, "keep" holds on to
// the memory view, "probe" reports whether the held view can still be read.
constexpr const char* kRecordingWriter = R"(import struct, sys
calls = 0
held = []
def buffer_to_lut3dfile(view, n, format_id, size, path):
    global calls
    calls += 1
    if format_id == "fail":
        return -7
    if format_id == "raise":
        raise ValueError("writer failed")
    if format_id == "keep":
        held.append(view)
    readable = "none"
    if format_id == "probe":
        try:
            held[0][0]
            readable = "yes"
        except ValueError:
            readable = "no"
    first = struct.unpack_from("<3d", view, 0)
    last = struct.unpack_from("<3d", view, view.nbytes - 24)
    with open(path, "w") as out:
        out.write("%s %s %d %d %s %d %d %r %r %s %s %s %d\n" % (
            type(view).__name__, view.readonly, view.nbytes, n, format_id, size, calls,
            first, last, sys.path[0], sys.path[1], readable,
            sys.path.count(sys.path[0])))
    return 5
)";

// Resources/Python/lutio/api.py with the given text; an empty text makes
// no package at all.
std::string makeResources(const TestSupport::TemporaryFolder& folder, const std::string& api) {
  const std::string resources = folder.file("Resources");
  std::filesystem::create_directories(resources + "/Python/site-packages");
  if (!api.empty()) {
    std::filesystem::create_directories(resources + "/Python/lutio");
    TestSupport::writeFile(resources + "/Python/lutio/__init__.py", "");
    TestSupport::writeFile(resources + "/Python/lutio/api.py", api);
  }
  return resources;
}

// The interpreter and the package lookup live for the whole process: every
// case runs in a fresh process of its own (the test program started again
// for that case alone, never a fork of a process that may run Python),
// whose standard error must match the pattern.
void inOwnProcess(const std::function<void()>& body, const std::string& stderrPattern = "") {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), stderrPattern);
}

std::vector<double> rampLattice(int n) {
  std::vector<double> values(3 * static_cast<size_t>(n) * n * n);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i) / 8.0;
  return values;
}

TEST(LutPythonBridge, HandsTheLatticeAsReadOnlyViewWithTheFiveArguments) {
  inOwnProcess([] {
    TestSupport::TemporaryFolder folder;
    const std::string resources = makeResources(folder, kRecordingWriter);
    const std::string python = std::filesystem::canonical(resources + "/Python").string();
    const std::vector<double> lattice = rampLattice(33);
    EXPECT_FALSE(LutPythonBridge::isInterpreterStarted());

    LutPythonBridge bridge(resources);
    EXPECT_EQ(bridge.loadLutWriter().writeLutFile(lattice.data(), 33, "davinci3d", folder.file("a.cube")), 0);
    EXPECT_EQ(TestSupport::readFile(folder.file("a.cube")),
              "memoryview True 862488 33 davinci3d 33 1 (0.0, 0.125, 0.25) (13476.0, 13476.125, 13476.25) " +
                  python + " " + python + "/site-packages none 1\n");

    // A second export reuses the interpreter and the path entries.
    LutPythonBridge again(resources);
    EXPECT_EQ(again.loadLutWriter().writeLutFile(lattice.data(), 3, "nuke3d", folder.file("b.vf")), 0);
    EXPECT_EQ(TestSupport::readFile(folder.file("b.vf")).substr(0, 42), "memoryview True 648 3 nuke3d 3 2 (0.0, 0.1");
    EXPECT_TRUE(TestSupport::readFile(folder.file("b.vf")).ends_with("none 1\n"));
    EXPECT_TRUE(LutPythonBridge::isInterpreterStarted());
  });
}

TEST(LutPythonBridge, WriterFailuresComeBackAsNegativeResults) {
  inOwnProcess([] {
    TestSupport::TemporaryFolder folder;
    LutPythonBridge bridge(makeResources(folder, kRecordingWriter));
    bridge.loadLutWriter();
    const std::vector<double> lattice = rampLattice(17);
    EXPECT_EQ(bridge.writeLutFile(lattice.data(), 17, "fail", folder.file("x")), -7);
    EXPECT_EQ(bridge.writeLutFile(lattice.data(), 17, "raise", folder.file("x")), -1);
    // Sizes the lattice cannot have never reach the package.
    EXPECT_EQ(bridge.writeLutFile(lattice.data(), 0, "adobe3d", folder.file("x")), -1);
    EXPECT_EQ(bridge.writeLutFile(lattice.data(), 66, "adobe3d", folder.file("x")), -1);
    EXPECT_EQ(bridge.writeLutFile(nullptr, 17, "adobe3d", folder.file("x")), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("x")));
    // A path that is no UTF-8 text cannot become a str.
    EXPECT_EQ(bridge.writeLutFile(lattice.data(), 17, "adobe3d", folder.file("bad\xff")), -1);
  });
}

// The package cannot read the caller's lattice after the call, even when it
// kept the view.
TEST(LutPythonBridge, AKeptViewIsReleasedAfterTheCall) {
  inOwnProcess([] {
    TestSupport::TemporaryFolder folder;
    LutPythonBridge bridge(makeResources(folder, kRecordingWriter));
    std::vector<double> lattice = rampLattice(3);
    EXPECT_EQ(bridge.loadLutWriter().writeLutFile(lattice.data(), 3, "keep", folder.file("k")), 0);
    EXPECT_EQ(bridge.writeLutFile(lattice.data(), 3, "probe", folder.file("p")), 0);
    EXPECT_TRUE(TestSupport::readFile(folder.file("p")).ends_with(" no 1\n")) << TestSupport::readFile(folder.file("p"));
  });
}

TEST(LutPythonBridge, MissingPackageIsReportedOnceThenRefusedAtOnce) {
  struct Case {
    const char* what;
    std::string api;
  };
  const std::vector<Case> cases = {
      {"no package", ""},
      {"no writer function", "def other():\n    return 0\n"},
      {"writer not callable", "buffer_to_lut3dfile = 3\n"},
      {"package that raises on import", "raise ImportError('broken')\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inOwnProcess([&] {
      TestSupport::TemporaryFolder folder;
      LutPythonBridge bridge(makeResources(folder, c.api));
      EXPECT_EQ(thrownMessage([&] { bridge.loadLutWriter(); }), "Python: Couldn't find lutio");
      EXPECT_EQ(thrownMessage([&] { bridge.loadLutWriter(); }), "Python: Still couldn't find lutio");
      const std::vector<double> lattice = rampLattice(3);
      EXPECT_EQ(bridge.writeLutFile(lattice.data(), 3, "adobe3d", folder.file("x")), -1);
      EXPECT_TRUE(LutPythonBridge::isInterpreterStarted());
    });
  }
}

TEST(LutPythonBridge, FinalisingEndsOnlyAnInterpreterAnExportStarted) {
  inOwnProcess([] {
    LutPythonBridge::finalizeInterpreter();
    EXPECT_FALSE(Platform::EmbeddedPython::isRunning());

    TestSupport::TemporaryFolder folder;
    LutPythonBridge bridge(makeResources(folder, kRecordingWriter));
    bridge.loadLutWriter();
    EXPECT_TRUE(Platform::EmbeddedPython::isRunning());
    LutPythonBridge::finalizeInterpreter();
    EXPECT_FALSE(Platform::EmbeddedPython::isRunning());
    EXPECT_FALSE(LutPythonBridge::isInterpreterStarted());
  });
}

// A process that exported and never finalised still ends with the
// interpreter shut down: Python's exit functions have run.
TEST(LutPythonBridge, ProcessEndShutsTheInterpreterDown) {
  const char* writer =
      "import atexit, sys\n"
      "atexit.register(lambda: sys.stderr.write('interpreter shut down\\n'))\n"
      "def buffer_to_lut3dfile(view, n, format_id, size, path):\n"
      "    return 0\n";
  inOwnProcess(
      [&] {
        TestSupport::TemporaryFolder folder;
        LutPythonBridge bridge(makeResources(folder, writer));
        const std::vector<double> lattice = rampLattice(3);
        EXPECT_EQ(bridge.loadLutWriter().writeLutFile(lattice.data(), 3, "adobe3d", folder.file("x")), 0);
      },
      "interpreter shut down");
}

// The machine's Python set-up does not reach the program: the environment
// and the site folders are not on the module search path.
TEST(LutPythonBridge, InterpreterIgnoresEnvironmentAndSiteFolders) {
  inOwnProcess([] {
    TestSupport::TemporaryFolder folder;
    const std::string elsewhere = folder.file("elsewhere");
    std::filesystem::create_directories(elsewhere);
    setenv("PYTHONPATH", elsewhere.c_str(), 1);
    const char* writer =
        "import sys\n"
        "def buffer_to_lut3dfile(view, n, format_id, size, path):\n"
        "    open(path, 'w').write('\\n'.join(sys.path))\n"
        "    return 0\n";
    LutPythonBridge bridge(makeResources(folder, writer));
    const std::vector<double> lattice = rampLattice(3);
    ASSERT_EQ(bridge.loadLutWriter().writeLutFile(lattice.data(), 3, "adobe3d", folder.file("path.txt")), 0);
    const std::string searchPath = TestSupport::readFile(folder.file("path.txt"));
    EXPECT_EQ(searchPath.find(elsewhere), std::string::npos) << searchPath;
    EXPECT_EQ(searchPath.find("dist-packages"), std::string::npos) << searchPath;
    EXPECT_EQ(searchPath.find(".local"), std::string::npos) << searchPath;
  });
}

// The look through our own package, read back by OpenColorIO: at every
// lattice point the .cube gives the look's value.
TEST(LutPythonBridge, OurPackageWritesACubeThatOpenColorIOReadsAsTheLook) {
  inOwnProcess([] {
    TestSupport::TemporaryFolder folder;
    LMR::LookModel model;
    model.setSlope({1.2, 0.95, 0.85});
    model.setSaturation(1.3);
    const int n = 17;
    std::vector<double> lattice(3 * n * n * n);
    model.exportLut3d(lattice.data(), n, true, 1);
    TestSupport::writeFile(folder.file("lattice.raw"),
                           std::string(reinterpret_cast<const char*>(lattice.data()), lattice.size() * sizeof(double)));
    const std::string resources = (std::filesystem::canonical("/proc/self/exe").parent_path() / "Resources").string();
    LutPythonBridge bridge(resources);
    ASSERT_EQ(bridge.loadLutWriter().writeLutFile(lattice.data(), n, "adobe3d", folder.file("look.cube")), 0);

    const char* script =
        "import sys, numpy as np, PyOpenColorIO as O\n"
        "n = int(sys.argv[3])\n"
        "lattice = np.fromfile(sys.argv[2], dtype='<f8').reshape(-1, 3)\n"
        "i = np.arange(n) / (n - 1)\n"
        "grid = np.stack(np.meshgrid(i, i, i, indexing='ij'), -1).reshape(-1, 3).astype(np.float32)\n"
        "t = O.FileTransform(src=sys.argv[1], interpolation=O.INTERP_TETRAHEDRAL)\n"
        "cpu = O.Config.CreateRaw().getProcessor(t).getDefaultCPUProcessor()\n"
        "out = grid.copy()\n"
        "cpu.applyRGB(out)\n"
        "print('%.3g' % np.abs(out - lattice).max())\n";
    std::string worst;
    ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, folder.file("look.cube"),
                                       folder.file("lattice.raw"), std::to_string(n)},
                                      &worst),
              0);
    EXPECT_LT(std::stod(worst), 1e-5) << worst;
  });
}

TEST(LutPythonBridge, RuntimeLibraryIsNamedByItsFile) {
  EXPECT_TRUE(Platform::EmbeddedPython::libraryName().starts_with("libpython3.")) << Platform::EmbeddedPython::libraryName();
}

}  // namespace

}  // namespace LutPythonBridgeTests
