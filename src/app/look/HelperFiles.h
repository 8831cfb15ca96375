#pragma once

#include <string>

namespace LMR {

// The helper folder beside the program at modulePath (its folder followed
// by "Helpers/", or the source tree's helper folder when only that exists).
// Throws ErrorValue "App Path is Unknown!" for an empty path.
std::string helperFilePath(const std::string& modulePath);

// The resources folder beside the program at modulePath ("Resources/", or
// the source tree's when only that exists). Throws like helperFilePath.
std::string resourcesFolderPath(const std::string& modulePath);

// The reference still in a helper folder.
std::string pictraImagePath(const std::string& helperFolder);

}  // namespace LMR
