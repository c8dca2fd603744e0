#pragma once
// What the OpenGL ES device can do with each graphics format (sample, filter, render, blend,
// read back, multisample), and the default render formats chosen from it.

#include "Runtime/GfxDevice/GraphicsCaps.h"

class ApiGLES;

// The last step of the capability set-up: every format's word, the CPU-access bits and the
// default formats (the back buffer's bits are read through api).
void InitFormatCapsGLES(ApiGLES& api, GraphicsCaps& caps);
// After the translation tables exist: the multisampling bits of every renderable format.
void ApplyMultisampleFormatCaps(ApiGLES& api, GraphicsCaps& caps);
