// Every path a look takes through the program gives the picture the look
// means and the picture the colourist judged in the viewer: the
// look-consistency program renders each look on each path over its frames
// and every sample of every row must keep within the allowance the path's
// causes of error give it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

namespace LookFidelityTests {

namespace {

// A row's cells: look, path, then against the look and against the viewer
// each max, p99, mean, the largest excess of a sample over its allowance and
// where that is.
constexpr size_t kRowCells = 12;
constexpr size_t kLookOver = 5;
constexpr size_t kViewerOver = 10;

// Whether some sample strays past its allowance, against the look or the viewer.
bool exceeds(const std::vector<std::string>& row) {
  return std::stod(row[kLookOver]) > 0 || std::stod(row[kViewerOver]) > 0;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream in(line);
  std::string cell;
  while (std::getline(in, cell, '|')) result.push_back(trimmed(cell));
  return result;
}

// The program's exit status and the table it prints for the frame with the
// arguments before it.
struct Table {
  int status;
  std::vector<std::vector<std::string>> rows;
};

Table tableOf(std::vector<std::string> arguments, const std::string& frame) {
  arguments.insert(arguments.begin(), LUMORA_LOOK_FIDELITY);
  arguments.push_back(frame);
  std::string output;
  Table table;
  table.status = TestSupport::runProgram(arguments, &output);
  std::istringstream lines(output);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) table.rows.push_back(cells(line));
  return table;
}

// A path or lattice broken on purpose, the look it is tried on and the rows
// that must then fail their allowance; everyFormat when a row is a LUT
// format other than the export dialog's first.
struct Break {
  const char* fault;
  const char* look;
  std::vector<std::string> paths;
  bool everyFormat;
};

// Every path that renders from the look's table, where a 1 % gain is more
// than its file keeps of a colour (the JPEG snapshot's 8 bits are not).
const std::vector<std::string> kLookLatticeRows = {"viewer GPU",          "CPU preview",    "snapshot dpx",
                                                   ".kvl round trip",     "CDL XML (OCIO)", "LUT 33 davinci3d",
                                                   "QuickTime look keys", "MXF look block"};
// A LUT of each kind of number: decimals, 12-bit labelled mesh, 16 bits.
const std::vector<std::string> kExportLatticeRows = {"LUT 33 davinci3d", "LUT 33 scratch3d", "LUT 17 clipster3d"};

}  // namespace

// Each fault the table stands guard against, made on purpose, must push its
// row over a bound and the program's status to failure: a bound wide
// enough to hold the fault guards nothing. The faults inside the lattices
// (red and blue swapped, a 1 % gain) show that no bound is taken from a
// lattice the product sampled.
TEST(LookFidelityTest, EachBrokenPathFailsItsRow) {
  TestSupport::TemporaryFolder folder("lumora-fidelity-break");
  const std::string frame = folder.file("frame.dpx");
  ASSERT_EQ(TestSupport::runProgram({LUMORA_LOOK_FIDELITY, "--make-frame", "mixed", "64", "36", frame}), 0);
  const Break breaks[] = {
      // The viewer drops the normalisation the look and the export keep.
      {"normalization", "default", {"viewer GPU", "LUT 33 davinci3d"}, false},
      {"cdl-gain", "CDL", {"CDL XML (OCIO)"}, false},
      {"cdl-dropped", "video look", {"LUT 33 davinci3d"}, false},
      {"lut-labels", "user LUT", {"LUT 33 scratch3d"}, true},
      {"look-lattice-swap", "video look", kLookLatticeRows, false},
      {"look-lattice-gain", "video look", kLookLatticeRows, false},
      {"export-lattice-swap", "video look", kExportLatticeRows, true},
      {"export-lattice-gain", "CDL", kExportLatticeRows, true},
  };
  // The breaks run side by side, each program on its own X server.
  std::vector<std::future<Table>> tables;
  for (const Break& fault : breaks) {
    // The other LUT formats only where a row needs them: they go to a look
    // outside the run otherwise.
    const std::vector<std::string> arguments = {"--break",       fault.fault,
                                                "--look",        fault.look,
                                                "--formats-for", fault.everyFormat ? fault.look : "none of the looks"};
    tables.push_back(std::async(std::launch::async, tableOf, arguments, frame));
  }
  for (size_t i = 0; i < std::size(breaks); ++i) {
    const Break& fault = breaks[i];
    const Table table = tables[i].get();
    EXPECT_NE(table.status, 0) << fault.fault << ": the program reports success";
    for (const std::string& path : fault.paths) {
      bool found = false;
      for (const auto& row : table.rows) {
        if (row.size() < kRowCells || row[1] != path) continue;
        found = true;
        EXPECT_TRUE(exceeds(row)) << fault.fault << ": " << row[0] << " / " << row[1] << " stays within its bounds";
      }
      EXPECT_TRUE(found) << fault.fault << ": no row " << path;
    }
  }
}

namespace {

// The frames of one run, "kind:WIDTHxHEIGHT" apart by spaces. The default
// run keeps to small frames of every kind; LUMORA_FIDELITY_FRAMES names
// others for a run by hand, such as "photo:1920x1080 saturated:1920x1080".
std::vector<std::string> framesToRun() {
  const char* named = std::getenv("LUMORA_FIDELITY_FRAMES");
  std::istringstream words(named ? named : "photo:160x90 saturated:160x90 ramps:160x90 mixed:64x36");
  std::vector<std::string> frames;
  std::string word;
  while (words >> word) frames.push_back(word);
  return frames;
}

// One frame as the program makes it: kind, width and height from its name.
std::string makeFrame(const TestSupport::TemporaryFolder& folder, const std::string& name) {
  const size_t colon = name.find(':');
  const size_t by = name.find('x', colon);
  const std::string path = folder.file(name.substr(0, colon) + "-" + name.substr(colon + 1) + ".dpx");
  const int status = TestSupport::runProgram({LUMORA_LOOK_FIDELITY, "--make-frame", name.substr(0, colon),
                                              name.substr(colon + 1, by - colon - 1), name.substr(by + 1), path});
  return status == 0 ? path : std::string();
}

}  // namespace

// The frames hold what their names say at the depth they claim, as an
// independent reader decodes them: the 16-bit ramps rise by less than a
// 10-bit step from one pixel to the next.
TEST(LookFidelityTest, FramesAreWrittenAtTheirDepth) {
  TestSupport::TemporaryFolder folder("lumora-fidelity-frames");
  const struct {
    const char* kind;
    const char* depth;
  } frames[] = {{"photo", "16"}, {"ramps", "16"}, {"saturated", "10"}, {"mixed", "10"}};
  std::string ramps;
  for (const auto& frame : frames) {
    const std::string path = makeFrame(folder, std::string(frame.kind) + ":256x14");
    if (std::string(frame.kind) == "ramps") ramps = path;
    ASSERT_FALSE(path.empty()) << frame.kind;
    std::string depth;
    ASSERT_EQ(TestSupport::runProgram({"identify", "-format", "%z", path}, &depth), 0) << depth;
    EXPECT_EQ(depth, frame.depth) << frame.kind;
  }
  // The grey band's first line, red samples: 0, 257, 514 … 65535.
  std::string grey;
  ASSERT_EQ(TestSupport::runProgram({"convert", ramps, "-set", "colorspace", "sRGB", "-crop", "256x1+0+0", "-depth",
                                     "16", "-endian", "LSB", "rgb:-"},
                                    &grey),
            0);
  ASSERT_EQ(grey.size(), 256u * 6);
  for (int x = 0; x < 256; ++x) {
    const int red = static_cast<unsigned char>(grey[6 * x]) | static_cast<unsigned char>(grey[6 * x + 1]) << 8;
    EXPECT_EQ(red, 257 * x) << "at " << x;
  }
}

// A run of the program over each frame with every look and every path;
// every LUT format for the video look, the export dialog's first format for
// the others. One more run has the viewer's video normalisation switched
// off, over the last frame: the paths that follow the viewer drop it, the
// preview keeps it. The runs go side by side, each program on its own X
// server.
TEST(LookFidelityTest, EveryPathOfEveryLookStaysWithinItsBound) {
  TestSupport::TemporaryFolder folder("lumora-fidelity-test");
  struct Run {
    std::string name;
    std::future<std::pair<int, std::string>> table;
  };
  std::vector<Run> runs;
  const auto start = [&runs](const std::string& name, std::vector<std::string> arguments) {
    runs.push_back({name, std::async(std::launch::async, [arguments] {
                      std::string table;
                      const int status = TestSupport::runProgram(arguments, &table);
                      return std::make_pair(status, table);
                    })});
  };
  std::string lastFrame;
  for (const std::string& name : framesToRun()) {
    const std::string frame = makeFrame(folder, name);
    ASSERT_FALSE(frame.empty()) << name;
    lastFrame = frame;
    start(name, {LUMORA_LOOK_FIDELITY, "--formats-for", "video look", frame});
  }
  start("without normalization",
        {LUMORA_LOOK_FIDELITY, "--without-normalization", "--formats-for", "none of the looks", lastFrame});
  for (Run& run : runs) {
    SCOPED_TRACE(run.name);
    const auto [status, table] = run.table.get();
    EXPECT_EQ(status, 0) << table;
    std::istringstream lines(table);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << table;
    int rows = 0;
    while (std::getline(lines, line)) {
      const std::vector<std::string> row = cells(line);
      ASSERT_GE(row.size(), 3u) << line;
      if (row.size() < kRowCells) {
        ADD_FAILURE() << row[0] << " / " << row[1] << ": " << row[2];
        continue;
      }
      EXPECT_FALSE(exceeds(row)) << line;
      ++rows;
    }
    EXPECT_GT(rows, 0) << table;
  }
}

}  // namespace LookFidelityTests
