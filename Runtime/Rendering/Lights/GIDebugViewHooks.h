#pragma once
// What a camera draws after "OnPostRender" for the realtime GI's texture debug view: the GI
// module installs it at its start; none draws nothing. Main thread.

struct GIDebugViewHooks
{
    // Draws the view when one is active.
    void (*drawDebugView)() = nullptr;
};

void SetGIDebugViewHooks(const GIDebugViewHooks& hooks);
const GIDebugViewHooks& GetGIDebugViewHooks();
