/*
 * Hands a DPX file to an embedded Python script that walks the user-data chunks after the first
 * 2048 bytes and prints one named chunk's fields, which come back split into lines.
 */
#include "SnapshotRecord.h"

#include <sstream>
#include <stdexcept>

#include "support/ExternalProgram.h"

namespace AppTest {

namespace {

// A 32-byte identification, then chunks of a big-endian size, four bytes, a
// 32-byte name and the payload.
constexpr const char* kRecordReader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
order = '>' if data[:4] == b'SDPX' else '<'
user_size = struct.unpack(order + 'I', data[32:36])[0]
at, stop = 2048 + 32, 2048 + user_size
while at + 40 <= stop:
    size = struct.unpack('>I', data[at:at + 4])[0]
    if size == 0:
        break
    name = data[at + 8:at + 40].split(b'\0')[0].decode()
    if name == 'KOVA.KORINMETADATA':
        record = data[at + 40:at + size]
        print(len(record))
        print(struct.unpack('<i', record[:4])[0])
        print(record[4:104].split(b'\0')[0].decode())
        for field in range(4):
            print(record[104 + 32 * field:136 + 32 * field].split(b'\0')[0].decode())
    at += size
)";

}  // namespace

std::vector<std::string> readSnapshotRecord(const std::string& dpxPath) {
  std::string output;
  // A missing file, or one too short for its size field, ends the script with an error and throws
  // here; a file without the record exits with 0 and gives an empty list.
  if (TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", kRecordReader, dpxPath}, &output) != 0) {
    throw std::runtime_error("the snapshot record reader failed on " + dpxPath);
  }
  std::vector<std::string> entries;
  std::istringstream in(output);
  // An empty text still prints its line and keeps its place, so one record gives seven entries:
  // size, version, name and four texts.
  for (std::string line; std::getline(in, line);) entries.push_back(line);
  return entries;
}

}  // namespace AppTest
