#pragma once

#include <string>
#include <string_view>

// The temporaries our writers keep beside their targets while they write,
// named "<prefix><process id>-<n><suffix>": a file, or a folder for a writer
// that needs the target's own name inside it. A writer killed before it could
// remove its temporary leaves it behind; the next writer into that folder
// removes such leftovers.
class WriterTemporaries {
 public:
  enum class Kind { File, Folder };

  // The name of this process's next temporary; no writer of this or any
  // other live process makes the same.
  static std::string nextName(std::string_view prefix, std::string_view suffix);
  // Removes from folder every temporary of exactly that form and kind whose
  // process is gone and which has lain unchanged for ten minutes (so that a
  // process id of another machine on a shared folder is no live writer), a
  // folder with everything in it. Any other entry stays.
  static void removeStale(const std::string& folder, std::string_view prefix, std::string_view suffix, Kind kind);
};
