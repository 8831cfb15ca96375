#pragma once

// Numbered log lines: each message gets the next number of one process-wide
// counter ("[n] ERR: text" and so on; the first message is number 0), also
// when its level is switched off. They return false so that a bool function
// can return their result.
[[gnu::format(printf, 1, 2)]] bool logError(const char* format, ...);
[[gnu::format(printf, 1, 2)]] bool logWarning(const char* format, ...);
[[gnu::format(printf, 1, 2)]] bool logMessage(const char* format, ...);
[[gnu::format(printf, 1, 2)]] bool logDebug(const char* format, ...);

// "TRACE: text" at the debug level, unnumbered and not cut before the logger
// cuts it to its line length. Returns false.
[[gnu::format(printf, 1, 2)]] bool logTrace(const char* format, ...);
