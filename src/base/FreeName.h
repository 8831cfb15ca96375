#pragma once

#include <functional>
#include <string>

// New files that must never replace one (reports, the copy of a settings
// file that could not be read) take the first free name of a list, in one
// step, so that two processes at once never take the same one.

// The n-th name to try for a new file, from 0 on, all in one folder.
using FreeNames = std::function<std::string(unsigned n)>;

// The names a file made from path may take: the path itself for 0, then
// "<stem> copy (n)<extension>" beside it. Where that name would be longer than
// a folder entry can be (NAME_MAX bytes), the stem is shortened, on a UTF-8
// character boundary, so that every n gives a name the folder can hold.
std::string copyName(const std::string& path, unsigned n);

// Moves the file at from to the first of names that no entry holds (a link
// counts), never replacing one. 0 with the name taken in taken, or the error
// number of the first failure that is not a name already taken.
int moveToFreeName(const std::string& from, const FreeNames& names, std::string& taken);
