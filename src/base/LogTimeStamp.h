#pragma once

#include <string>

// The local time stamp of now that begins every log line.
std::string logTimeStampNow();
