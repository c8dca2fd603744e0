#pragma once
// The platform layer's installed fonts for the engine's font group (PlatformCalls): the list
// and the best match, over the CoreText stand-in. Main thread.

#include "Runtime/Interfaces/PlatformCalls.h"

void IPhoneListSystemFonts(PlatformFontReceiver receive, void* context);
bool IPhoneSystemFontFallbacks(const char* family, bool bold, bool italic, PlatformFontReceiver receive, void* context);
