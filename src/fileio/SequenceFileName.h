#pragma once

#include <string>
#include <vector>

// Sequence names stand for numbered frame files: a head, optional ranges
// first-last joined by ",", one '#' or '@' per digit of the frame number and a
// tail, e.g. shot_1-100####.dpx or shot_1-5,10-12####.dpx. A name without
// placeholders is a sequence of one frame that names itself. Bad names throw
// ErrorValue.

// A frame-number digit: only '0' to '9', whatever the locale.
inline bool isFrameDigit(char c) { return c >= '0' && c <= '9'; }

// The file name of frame index (from 0); skipCheck accepts frame numbers with
// more digits than placeholders.
std::string getSequenceFileName(const std::string& name, int index, bool skipCheck);
// The number of frames: 1 without placeholders, 0 with placeholders but no range.
int getSequenceLength(const std::string& name);
// The frame number of frame index, without the placeholder-count check.
int getSequenceFrameNumber(const std::string& name, int index);
// True when the name has no placeholders; otherwise the placeholder run, the
// position of the character before it (-1 at the start) and the one after it.
bool findSequencePlaceholders(const std::string& name, std::string& placeholders, int& before, int& after);
// The ranges right to left, each as its last then its first number; before
// moves to the character before the leftmost range (-1 at the start).
std::vector<std::string> parseSequenceRanges(const std::string& name, int& before);
// "img_%04d.dpx" gives "img_####.dpx", with withFullRange "img_0000-9999####.dpx".
std::string sequenceNameFromPrintfPattern(const std::string& pattern, bool withFullRange);
// "img_####.dpx" gives "img_%04d.dpx"; a name without '#' gives "".
std::string printfPatternFromSequenceName(const std::string& name);
