/*
 * Hands the rest of a stream over as one view, which is valid only while the stream's buffer or
 * the caller's storage behind it stays unchanged.
 */
#include "luts/LutStreamText.h"

#include <algorithm>
#include <sstream>

std::string_view remainingText(std::istream& in, std::string& storage) {
  if (auto* memory = dynamic_cast<std::istringstream*>(&in)) {
    const std::streampos position = memory->tellg();
    if (position >= 0) {
      std::string_view text = memory->view();
      text.remove_prefix(std::min(text.size(), static_cast<size_t>(position)));
      memory->seekg(0, std::ios::end);
      memory->get();  // reach the end-of-file state, as reading to the end would
      return text;
    }
  }
  storage.clear();
  char block[1 << 16];
  // The last block is usually short: read then fails, but gcount still tells its bytes.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    storage.append(block, static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  return storage;
}
