/*
 * Routes the library's log messages into one file-wide vector from construction to destruction, so
 * captures must not overlap: a second one clears the first's lines, and whichever is destroyed
 * first removes the callback for both.
 */
#include "MxfLogCapture.h"

#include "clips/mxf/kovamxf.h"

namespace ClipTests {

namespace {

// The library's log callback carries no user pointer.
std::vector<std::string> logged;
void capture(const char* text, int) { logged.emplace_back(text); }

}  // namespace

MxfLogCapture::MxfLogCapture(int level) {
  logged.clear();
  kovamxf_set_log(level, capture);
}

MxfLogCapture::~MxfLogCapture() { kovamxf_set_log(0, nullptr); }

bool MxfLogCapture::saw(const std::string& text) const {
  for (const auto& line : logged)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

void MxfLogCapture::clear() { logged.clear(); }

const std::vector<std::string>& MxfLogCapture::lines() const { return logged; }

}  // namespace ClipTests
