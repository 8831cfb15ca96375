#pragma once

#include <string>
#include <vector>

class ErrorValue;
class ImageBrowserOutput;

// Finds the numbered image sequences under a folder tree (folders whose name
// begins with "." are skipped) and appends one entry per run of consecutive
// frame numbers, or per single file, to out. Extensions are matched
// case-sensitively after lower-casing the list; an empty list takes every
// file. Every matching file lies in exactly one entry.
ErrorValue getSequenceList(const std::string& folder, std::vector<ImageBrowserOutput>& out,
                           std::vector<std::string> extensions);
ErrorValue getSequenceListForExtension(const std::string& folder, std::vector<ImageBrowserOutput>& out,
                                       const std::string& extension);

// The entry for files of one folder in natural order that share prefix and
// extension and whose numbers have one width; not valid when they do not.
ImageBrowserOutput getImageBrowserOutput(const std::vector<std::string>& files, int index);

// Natural order: digit runs compare by value, then by their text (so 01 and
// 001 stay apart), other runs as bytes, and a name that is a leading part of
// another comes first.
bool naturalFileNameLess(const std::string& a, const std::string& b);

// Cuts names in natural order into groups of consecutive frame numbers with
// the same prefix, extension and number width.
std::vector<std::vector<std::string>> groupSequenceFiles(const std::vector<std::string>& sortedNames);
