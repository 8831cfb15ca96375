/*
 * Splits the written text into entries: the hook before a write opens an empty entry and write
 * appends to the last one, so several writes after one hook call join up. One mutex covers the
 * entries and the hook count. Readers get copies made under it, so another thread may log
 * meanwhile.
 */
#include "support/RecordingOutput.h"

namespace TestSupport {

RecordingOutput::RecordingOutput() : BasicLoggerOutput("recording") {}

void RecordingOutput::beforeWrite(const char*) {
  std::lock_guard<std::mutex> guard(lock);
  ++hookCalls;
  captured.emplace_back();
}

void RecordingOutput::write(const char* text) {
  std::lock_guard<std::mutex> guard(lock);
  // Text written without the hook before it still counts as an entry.
  if (captured.empty()) captured.emplace_back();
  captured.back() += text;
}

std::vector<std::string> RecordingOutput::entries() const {
  std::lock_guard<std::mutex> guard(lock);
  return captured;
}

std::string RecordingOutput::text() const {
  std::lock_guard<std::mutex> guard(lock);
  std::string all;
  for (const std::string& entry : captured) all += entry;
  return all;
}

// Takes no lock here, because text() does and the mutex is not recursive. A part that spans two
// entries is found here but not by count().
bool RecordingOutput::contains(const std::string& part) const { return text().find(part) != std::string::npos; }

int RecordingOutput::count(const std::string& part) const {
  std::lock_guard<std::mutex> guard(lock);
  int n = 0;
  for (const std::string& entry : captured) {
    if (entry.find(part) != std::string::npos) ++n;
  }
  return n;
}

int RecordingOutput::beforeWriteCalls() const {
  std::lock_guard<std::mutex> guard(lock);
  return hookCalls;
}

void RecordingOutput::clear() {
  std::lock_guard<std::mutex> guard(lock);
  // Only the entries go; hookCalls keeps counting across a clear.
  captured.clear();
}

}  // namespace TestSupport
