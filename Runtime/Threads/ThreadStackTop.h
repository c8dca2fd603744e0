#pragma once
// An address near the top of the calling thread's own stack, so that code can tell whether an
// address lies on the current stack (between the current stack position and this address).
// Engine threads record it first thing in their start routine; the main thread during start-up.
// Null on threads that never recorded one.

void SetCurrentThreadStackTop(const void* address);
const void* GetCurrentThreadStackTop();
