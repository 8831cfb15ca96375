#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "colorcore/errors/cicReport.h"

// Collects the colour core's reports as "<where>: <message>" lines while it
// lives, then puts the previous callback back.
class ReportCapture {
 public:
  ReportCapture() : previous_(CameraImageCore::cicSetReportCallback(&collect)) { lines().clear(); }
  ~ReportCapture() { CameraImageCore::cicSetReportCallback(previous_); }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  static std::vector<std::string>& lines() {
    static std::vector<std::string> collected;
    return collected;
  }

 private:
  static void collect(const char* where, const char* format, va_list args) {
    char message[2048];
    std::vsnprintf(message, sizeof message, format, args);
    lines().push_back(std::string(where != nullptr ? where : "") + ": " + message);
  }

  CameraImageCore::CicReportCallback previous_;
};
