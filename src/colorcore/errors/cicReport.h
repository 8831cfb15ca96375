#pragma once

#include <cstdarg>

namespace CameraImageCore {

class CicSignal;

// Receives every failure the colour core reports: the raising position and a
// printf-style message. One process-wide slot holds the current callback.
using CicReportCallback = void (*)(const char* where, const char* format, va_list args);

// Passes the report to the current callback; nothing happens when it is null.
void cicReport(const char* where, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Installs a callback (null drops every report) and returns the previous one.
// The callback may be called from every thread that uses a core.
CicReportCallback cicSetReportCallback(CicReportCallback callback);

// The initial callback: "<where>: <message>" and a line feed on standard error.
void cicDefaultReport(const char* where, const char* format, va_list args);

// Reports a caught signal; its message is printed verbatim, never as a format.
void cicReportSignal(const CicSignal& signal);

}  // namespace CameraImageCore
