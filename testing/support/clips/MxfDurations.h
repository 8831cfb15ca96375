#pragma once
// An MXF's bytes made to claim another duration, as a damaged or hostile
// clip would.
#include <cstdint>
#include <string>

namespace ClipTests {

// Every 8-byte duration item of an MXF's local sets (a component's, a file
// descriptor's container duration, an index table segment's index duration)
// that says from says to instead; the number of items changed.
int setMxfDurations(std::string& bytes, uint64_t from, uint64_t to);

}  // namespace ClipTests
