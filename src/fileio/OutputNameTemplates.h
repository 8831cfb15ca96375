#pragma once

#include <string>
#include <vector>

class ErrorValue;

// Names for the output of a frame-by-frame export: folder and file-name
// templates with $-variables, and reel, scene and take read from a file name
// made of underscore-separated fields. Each variable is replaced at its first
// occurrence only; an absent variable is skipped.

// "$globaldir", "$resolution", "$seqdir", "$reel", "$scene", "$take",
// "$format", "$inputfile".
std::vector<std::string> getOutputPathVariables();
// "$inputfile", "$timecode".
std::vector<std::string> getOutputFileNameVariables();

// "$seqdir[:N][:M]" takes the input file's folders: N (or "+N" counting from
// the end) drops leading folders, M drops trailing ones, and the part shared
// with the global folder goes.
std::string expandOutputPathTemplate(const std::string& pattern, unsigned width, unsigned height,
                                     const std::string& globalDir, const std::string& reel, const std::string& scene,
                                     const std::string& take, const std::string& inputFile,
                                     const std::string& format);
// "$0".."$9" stand for the parts of path counted from its end ($0 the last).
std::string expandOutputFileNameTemplate(const std::string& pattern, const std::string& inputFile,
                                         const std::string& timecode, const std::string& path,
                                         const std::string& reel, const std::string& scene, const std::string& take,
                                         const std::string& format, int width, unsigned height);

ErrorValue parseFileNameToReelSceneTake(const std::string& name, std::string& reel, std::string& scene,
                                        std::string& take);

// The parts between delimiter characters, last part first; empty parts stay.
std::vector<std::string> splitPathReversed(const std::string& text, const std::string& delimiters);
