#pragma once
// The capability set-up of the OpenGL ES device: what the context, its driver strings, its
// limits and its extensions give, written into the engine's capability record.

#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensions.h"

struct GraphicsCapsGLES;
class ApiGLES;
struct GraphicsCaps;

// Fills caps for the current context: the level is clamped to what the context gives, written
// back, and the limits, flags, console lines, per-format words and default formats follow.
void InitGraphicsCapsGLES(ApiGLES& api, GraphicsCaps& caps, ContextLevelGLES& inOutLevel, const GLExtensionList& extensions);

bool HasInvalidateFramebuffer(ContextLevelGLES level, bool clamped);
bool HasTextureStorage(const GraphicsCapsGLES& caps, ContextLevelGLES level, bool clamped);
bool HasDrawBuffers(ContextLevelGLES level);
bool HasDisjointTimerQuery(const GraphicsCapsGLES& caps, bool clamped);
