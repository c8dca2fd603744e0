#pragma once
// The two engine render hooks: run, first then second, before a camera renders alone, so what
// the frame would have prepared for it (the canvases' placement and batches) is current. The
// canvas system fills both at its start-up and empties them at its shut-down; an empty hook is
// skipped. Main thread.

struct EngineRenderHooks
{
    typedef void (*Hook)();
    Hook first = nullptr;
    Hook second = nullptr;
};

EngineRenderHooks& GetEngineRenderHooks();
void InvokeEngineRenderHooks();
