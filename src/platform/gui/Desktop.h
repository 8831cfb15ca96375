#pragma once

#include <string>

// Handing files to the desktop. Programs are started with an argument vector,
// never through a shell, so a path is always one argument whatever it holds.
namespace Platform {

// Opens the file with the desktop's default program (xdg-open); failures are
// silent, the program is not waited for.
void openWithDefaultProgram(const std::string& path);

// Shows the file selected in the desktop's file manager (its FileManager1
// ShowItems call), falling back to opening the containing folder.
void showInFileManager(const std::string& path);

// Runs the program (looked up in PATH) with the arguments; true when it
// could be started. The child is reaped in the background.
bool spawnDetached(const std::string& program, const std::string& firstArgument,
                   const std::string& secondArgument = std::string());

// Runs the program and waits for it; true when it ran and exited with 0.
bool spawnAndWait(const char* const* arguments);

// Collapses runs of '/' into one.
std::string collapseSlashes(const std::string& path);

// A file:// URI with every byte outside the unreserved set percent-encoded.
std::string fileUri(const std::string& absolutePath);

}  // namespace Platform
