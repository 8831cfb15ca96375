#pragma once

#include <string>

// The user's home folder: HOME when set; else HOMEDRIVE followed by HOMEPATH
// (backslashes turned into '/') when both are set; else ".".
std::string homeDirectory();

// The folder for the program's logs and other state it keeps between runs,
// ending in '/': XDG_STATE_HOME/<program>/ when XDG_STATE_HOME is an absolute
// path, else <home>/.local/state/<program>/. Empty when neither gives an
// absolute path, so that nothing lands in the working folder.
std::string userStateDirectory(const std::string& program);

// The folder part of the executable's path, up to and including its last
// separator ('/' or '\'); the whole text when it has none. Throws an
// ErrorValue "App Path is Unknown!" for a null path.
std::string applicationDirectory(const char* executablePath);

// The first of "Helpers/" and "../../../../src/Helpers/" that names an
// existing folder below the application folder; "Helpers/" when neither does.
const char* findHelpersFolder(const std::string& applicationDirectory);

// The same for "Resources/" and "../../../../src/Resources/".
const char* findResourcesFolder(const std::string& applicationDirectory);
