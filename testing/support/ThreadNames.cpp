/*
 * Walks /proc/self/task, which has one directory per thread, and reads the comm file in each; the
 * list is empty when that folder cannot be opened.
 */
#include "support/ThreadNames.h"

#include <dirent.h>

#include <fstream>

namespace TestSupport {

std::vector<std::string> threadNamesOfProcess() {
  std::vector<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return names;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    // A thread may end after it was listed; its name can then not be read and is left out.
    if (std::getline(comm, name)) names.push_back(name);
  }
  closedir(tasks);
  return names;
}

}  // namespace TestSupport
