/*
 * Runs one task of the Python oracle on a folder and reports whether it exited with status 0.
 */
#include "MatrixFixtures.h"

#include "support/ExternalProgram.h"

namespace Fixtures {

bool runOracle(const std::string& task, const std::filesystem::path& folder) {
  return TestSupport::runProgram(
             {TestSupport::pythonInterpreter(), LUMORA_TEST_DATA_DIR "/tobel_oracle.py", task, folder.string()}) == 0;
}

}  // namespace Fixtures
