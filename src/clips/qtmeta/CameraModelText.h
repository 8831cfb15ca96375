#pragma once
// The camera model a clip's keys name, as the readers compare it.
#include <string>

// The text without its surrounding blanks, upper-cased.
std::string trimmedUpperText(const std::string& text);

// The camera family of a model text: its first word, upper-cased, with "JZ"
// joined on when that is the second word.
std::string cameraFamilyFromModel(const std::string& model);
