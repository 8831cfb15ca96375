#pragma once

#include <cstdint>

// Hooks through which drawing, texture upload, playback and the clip readers
// mark named time ranges. This build records nothing: the names are formatted
// and dropped.
struct ProfileScope {
  int64_t handle = -1;
};

[[gnu::format(printf, 3, 4)]] void profileScopeBegin(ProfileScope& scope, uint32_t colour,
                                                     const char* format, ...);
[[gnu::format(printf, 3, 4)]] void profileMark(ProfileScope& scope, uint32_t colour,
                                               const char* format, ...);
void profileScopeEnd(ProfileScope& scope);
void noOp(ProfileScope& scope);
