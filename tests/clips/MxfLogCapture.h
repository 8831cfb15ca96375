#pragma once
// Collects the MXF library's messages for the life of one test.
#include <string>
#include <vector>

namespace ClipTests {

class MxfLogCapture {
 public:
  // Level 0 keeps every message; the library's callback is reset afterwards.
  explicit MxfLogCapture(int level = 0);
  ~MxfLogCapture();
  MxfLogCapture(const MxfLogCapture&) = delete;
  MxfLogCapture& operator=(const MxfLogCapture&) = delete;

  bool saw(const std::string& text) const;
  void clear();
  const std::vector<std::string>& lines() const;
};

}  // namespace ClipTests
