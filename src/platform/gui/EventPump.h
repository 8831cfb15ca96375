#pragma once

#include <cstdint>

#include "platform/gui/WindowMessage.h"

namespace Platform {

// Sets up the per-key text (the layout's characters and the compose table
// for dead keys). Must run before the video subsystem starts: from then on
// dead keys reach the toolkit as key messages instead of being swallowed by
// the windowing system's own input method.
void prepareKeyboardInput();
// Undoes the environment change of prepareKeyboardInput once the video
// subsystem is up.
void finishKeyboardInput();

// Takes the next pending message without waiting; false when none is left.
// Events the toolkit has no use for are skipped.
bool pollWindowMessage(WindowMessage& message);
// Waits until a message is pending (posted ones included) or the time has
// passed, and leaves the message in the queue; true when one is pending.
bool waitForWindowMessage(int milliseconds);

// Queues a message for the GUI thread from any thread. False when the queue
// is full (the message was not queued).
bool postWindowMessage(std::uint32_t windowId, WindowMessage::Kind kind, void* data);

// The modifier bits of the keyboard now: Ctrl also for the Windows and menu
// keys when withSystemKeys is set; Shift inverted while Caps Lock is held.
Modifiers currentModifiers(bool withSystemKeys);

}  // namespace Platform
