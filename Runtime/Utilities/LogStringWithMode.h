#pragma once
// Log-once messages: a warning that would repeat every frame is shown once per scene. Any
// thread; a message is logged once however many threads log it at once.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// Logs message with the mode bits and instance ID (no file, line 0) unless the same
// {message, mode, instance ID} was logged since the last ClearLoggedMessages.
void LogStringWithMode(const core::string& message, int32_t mode, int32_t instanceID);
// Forgets what was logged; called when a scene load completes.
void ClearLoggedMessages();
