#pragma once

// Natural, number-aware comparison of file names: digit runs compare by value
// (a longer run wins, so 007 sorts after 7), digits after a '.' on both sides
// compare left-aligned as fractions, white space runs compare equal whatever
// their length and trailing white space is ignored. Negative when a sorts
// before b, 0 when equal, positive after.
int natCompare(const char* a, const char* b);

// The same with letters compared case-insensitively.
int natCaseCompare(const char* a, const char* b);
