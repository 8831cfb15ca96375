#pragma once

#include <string>
#include <vector>

namespace AppTest {

// The snapshot record of a DPX file, read by Python from the file's user-data
// chunks as the format lays them out: the record's size, its version, the
// program's name and its four texts, one an entry; empty without a record.
std::vector<std::string> readSnapshotRecord(const std::string& dpxPath);

}  // namespace AppTest
