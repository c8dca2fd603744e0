#pragma once
// What a camera draws after "OnPostRender" for the realtime GI's texture debug view: the GI
// module installs it at start-up; none draws nothing. Main thread.

typedef void (*GIDebugViewHook)();
void SetGIDebugViewHook(GIDebugViewHook hook);
GIDebugViewHook GetGIDebugViewHook();
