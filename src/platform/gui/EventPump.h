#pragma once

#include <cstdint>

#include "platform/gui/WindowMessage.h"

namespace Platform {

// Takes the next pending message without waiting; false when none is left.
// Events the toolkit has no use for are skipped.
bool pollWindowMessage(WindowMessage& message);

// Queues a message for the GUI thread from any thread. False when the queue
// is full (the message was not queued).
bool postWindowMessage(std::uint32_t windowId, WindowMessage::Kind kind, void* data);

// The modifier bits of the keyboard now: Ctrl also for the Windows and menu
// keys when withSystemKeys is set; Shift inverted while Caps Lock is held.
std::uint8_t currentModifiers(bool withSystemKeys);

}  // namespace Platform
