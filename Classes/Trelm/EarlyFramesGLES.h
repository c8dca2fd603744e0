#pragma once
// The main display's first frames drawn on the main context while the display's own context is
// still its early thread's (EAGLEarlyContext): the multisampled renderbuffers made ahead, of the
// share group, get a framebuffer of the main context's and become the engine's back buffer. The
// display's surface (the window's renderbuffer, its presenter, the framebuffers the display
// resolves from) is made on the display's context alone, over the same renderbuffers, once the
// frames end: at the first present, at a recreation, or at the end. Main thread, with the main
// context the device's.

struct GlesStorageAhead;
struct RenderingSurfaceParams;

// Begins them over storage (made for params): false, nothing changed, when it has no colour
// buffer, lacks the depth buffer params ask for, or makes no complete framebuffer.
bool BeginEarlyFramesGLES(const GlesStorageAhead& storage, const RenderingSurfaceParams& params);
bool EarlyFramesGLESActive();
// Whether a surface for params is the one the frames draw into (false when none are drawn).
bool EarlyFramesGLESMatch(const RenderingSurfaceParams& params);
// Ends them (else nothing): the main context's draws flushed behind a fence, its framebuffer
// and the engine's surfaces over it gone. The renderbuffers stay for the display's surface to
// take.
void EndEarlyFramesGLES();
// With a context of the share group current (the display's, before it reads what they drew):
// waits for the ended frames' draws. Nothing once waited for.
void WaitForEarlyFramesGLES();
