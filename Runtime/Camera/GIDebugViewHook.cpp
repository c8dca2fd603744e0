/*
 * Keeps a single hook pointer: setting one replaces the last, and null clears it.
 */
#include "Runtime/Camera/GIDebugViewHook.h"

namespace
{
    GIDebugViewHook s_Hook = nullptr;
}

void SetGIDebugViewHook(GIDebugViewHook hook)
{
    s_Hook = hook;
}

GIDebugViewHook GetGIDebugViewHook()
{
    return s_Hook;
}
