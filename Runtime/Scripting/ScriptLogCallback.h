#pragma once
// Hands every logged message to the script Application's CallLogCallback (message, stack trace,
// log type, whether on the main thread), once scripting is ready. A message logged while a
// script callback runs is not handed on again: the log callbacks see nesting depth 1 only.
// Threads not attached to the script runtime are skipped.

// Idempotent; main thread.
void RegisterScriptLogCallback();
void UnregisterScriptLogCallback();
