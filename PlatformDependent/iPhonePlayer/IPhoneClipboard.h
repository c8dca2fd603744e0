#pragma once
// The script API's clipboard text over the general pasteboard. Main thread.

#include "Runtime/Core/Containers/String.h"

struct PlatformClipboardCalls;

// The pasteboard's text; "" when it holds none or no valid UTF-8.
core::string IPhoneClipboardGet();
void IPhoneClipboardSet(const core::string& text);
// Fills the platform's clipboard calls with the two above.
void FillClipboardCalls(PlatformClipboardCalls& calls);
