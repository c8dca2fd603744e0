#pragma once
// The display's context made ahead of the launch's own, on another thread, and handed to the
// display: the launch's early start (Platform/Host/EarlyDisplayContext) makes it while the
// window opens and the engine starts, and compiles on it what the display's first frame needs
// (the driver's shaders belong to the context that draws). The main context made after the
// offer joins its share group, so the display can take it as a context shared with the main
// one, even before its thread is done with it (the engine then starts on the main context). One
// offer at a time, process-wide; any thread.

#include "Platform/EAGL/EAGLContext.h"

class EAGLEarlyContext
{
public:
    // Offering thread, after the last offer's Ready: the context is retained, and that thread
    // may go on using it until Ready. An earlier offer still there ends (as Refuse).
    static void Offer(EAGLContext* context);
    // The offering thread is done with the context (current nowhere). One refused before is
    // released now.
    static void Ready();
    // Whether the offer ended without a take: the offering thread's work is for nobody.
    static bool Refused();

    // The offered context's share group when it was made for api; null otherwise.
    static EAGLSharegroup* Sharegroup(EAGLRenderingAPI api);
    // The offered context when it was made for api, shares sharegroup and has the depth and
    // stencil the next contexts get (EAGLContext::hostUseDepthAndStencil), retained for the
    // caller, without waiting for the offering thread: until that thread's Ready the context
    // stays lent to it, and setCurrentContext on any other thread waits for it. Null otherwise.
    // The offer ends either way.
    static EAGLContext* Take(EAGLRenderingAPI api, EAGLSharegroup* sharegroup);
    // Whether context is a taken one its offering thread still uses.
    static bool Lent(const EAGLContext* context);
    // Waits until the offering thread is done with context, when it is lent and this is another
    // thread.
    static void WaitUntilReturned(const EAGLContext* context);
    // Ends the offer without waiting: the context is released once ready (now, if it is).
    static void Refuse();
};
