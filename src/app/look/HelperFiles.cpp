/*
 * Builds paths by plain concatenation, starting from the program's folder, so a folder passed to
 * pictraImagePath must already end with a separator; an empty modulePath reaches
 * applicationDirectory as null.
 */
#include "app/look/HelperFiles.h"

#include "base/Folders.h"

namespace LMR {

std::string helperFilePath(const std::string& modulePath) {
  const std::string folder = applicationDirectory(modulePath.empty() ? nullptr : modulePath.c_str());
  return folder + findHelpersFolder(folder);
}

std::string resourcesFolderPath(const std::string& modulePath) {
  const std::string folder = applicationDirectory(modulePath.empty() ? nullptr : modulePath.c_str());
  return folder + findResourcesFolder(folder);
}

std::string pictraImagePath(const std::string& helperFolder) { return helperFolder + "pictra.dpx"; }

}  // namespace LMR
